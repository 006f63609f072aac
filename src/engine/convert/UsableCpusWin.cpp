/*
 * Counts the bits set in the process's affinity mask (0xB gives 3), or returns 1 without a usable
 * mask.
 */
#include <windows.h>

#include <bit>
#include <cstdint>

#include "UsableCpus.h"

namespace tarvelin {

unsigned UsableCpus() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == 0 || process == 0)
        return 1;
    return static_cast<unsigned>(std::popcount(static_cast<std::uintptr_t>(process)));
}

}  // namespace tarvelin
