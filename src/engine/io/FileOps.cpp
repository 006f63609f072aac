/*
 * Holds the one table of file calls, built on first use; scopes that replace it must end in
 * reverse order.
 */
#include "FileOps.h"

#include <utility>

namespace tarvelin {

FileOps SystemFileOps();

FileOps& ActiveFileOps() {
    static FileOps ops = SystemFileOps();
    return ops;
}

ScopedFileOps::ScopedFileOps(FileOps ops)
    : saved_(std::exchange(ActiveFileOps(), std::move(ops))) {}

ScopedFileOps::~ScopedFileOps() { ActiveFileOps() = std::move(saved_); }

}  // namespace tarvelin
