#pragma once

#include <string_view>

namespace tarvelin::fast {

// The implementations of the fast path's inner loops, all giving the same bytes:
//   Portable: memchr, memcpy and byte loops, for any processor;
//   Sse2:     16-byte vectors, the baseline of every x86 build (64 and 32 bits);
//   Avx2:     32-byte vectors, compiled beside the baseline and chosen at run time where the
//             processor and the system support them.
enum class KernelSet { Portable, Sse2, Avx2 };

inline constexpr KernelSet kKernelSets[] = {KernelSet::Portable, KernelSet::Sse2, KernelSet::Avx2};

std::string_view KernelSetName(KernelSet set);

// Whether this build has the set and this machine can run it.
bool CanRun(KernelSet set);

// The set the conversions use: the widest that runs here, unless UseKernelSet chose another.
KernelSet ActiveKernelSet();

// For tests and benchmarks, which compare the sets. A set that cannot run here raises
// EArgumentError. Call it while no conversion runs.
void UseKernelSet(KernelSet set);

}  // namespace tarvelin::fast
