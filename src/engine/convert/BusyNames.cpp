/*
 * Counts the pending uses of each name under one mutex.
 */
#include "BusyNames.h"

namespace tarvelin {

void BusyNames::Take(const NameInFolder& name) {
    const std::lock_guard lock(mutex_);
    ++taken_[name];
}

void BusyNames::Free(const NameInFolder& name) {
    const std::lock_guard lock(mutex_);
    const auto at = taken_.find(name);
    // A name taken twice stays busy after one Free; freeing an unknown name does nothing.
    if (at != taken_.end() && --at->second == 0) taken_.erase(at);
}

bool BusyNames::Busy(const NameInFolder& name) const {
    const std::lock_guard lock(mutex_);
    return taken_.contains(name);
}

}  // namespace tarvelin
