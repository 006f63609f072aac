/*
 * Keeps the process-wide choice of kernel set. The first use picks the widest set that can run
 * here, and a later override must pass the same CanRun test before it is stored, so the
 * conversions read a set this machine supports.
 */
#include "KernelSet.h"

#include <atomic>
#include <string>

#include "ByteScan.h"
#include "engine/io/Exceptions.h"

namespace tarvelin::fast {

namespace {

bool ProcessorHasAvx2() {
#if TARVELIN_AVX2
    // Also checks that the system saves the 32-byte registers across task switches.
    __builtin_cpu_init();
    // AVX2 alone is not enough: without BMI or POPCNT the choice falls back to a narrower set.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

KernelSet Widest() {
    if (CanRun(KernelSet::Avx2)) return KernelSet::Avx2;
    if (CanRun(KernelSet::Sse2)) return KernelSet::Sse2;
    return KernelSet::Portable;
}

std::atomic<KernelSet>& Active() {
    // Initialised on the first call, which C++ makes thread-safe.
    static std::atomic<KernelSet> active{Widest()};
    return active;
}

}  // namespace

std::string_view KernelSetName(KernelSet set) {
    switch (set) {
        case KernelSet::Portable:
            return "portable";
        case KernelSet::Sse2:
            return "sse2";
        case KernelSet::Avx2:
            return "avx2";
    }
    return "?";
}

bool CanRun(KernelSet set) {
    switch (set) {
        case KernelSet::Portable:
            return true;
        case KernelSet::Sse2:
            return scan::kHaveSse2;
        case KernelSet::Avx2: {
            // The processor is queried once and the answer kept for later calls.
            static const bool avx2 = ProcessorHasAvx2();
            return avx2;
        }
    }
    return false;
}

// Relaxed order suffices because no other data is published through this value.
KernelSet ActiveKernelSet() { return Active().load(std::memory_order_relaxed); }

void UseKernelSet(KernelSet set) {
    if (!CanRun(set))
        throw EArgumentError("This machine cannot run the " + std::string(KernelSetName(set)) +
                             " kernels");
    Active().store(set, std::memory_order_relaxed);
}

}  // namespace tarvelin::fast
