#include "OpenFileLimit.h"

namespace tarvelin {

// Windows has no such limit for the handles a batch keeps.
void RaiseOpenFileLimit() {}
void RestoreOpenFileLimit() {}
void ReserveDescriptors(std::size_t) {}

}  // namespace tarvelin
