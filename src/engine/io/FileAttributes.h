#pragma once

#include <sys/stat.h>

#include <string>

namespace tarvelin {

// POSIX only: what a replacement takes over from the file it replaces, apart from the bytes.

// Gives `to` the owner and group, the extended attributes, the
// POSIX ACL and the permission bits (set-id bits included) of `from`, whose status is `st`.
// Access is never wider than the original's: where the ACL cannot be set, the group bits are
// narrowed to what the owning group had, and named users and groups lose their entries. The
// security.* and trusted.* attributes that this user may not set are left out. Returns "" or
// the reason why the attributes could not be kept.
std::string KeepAttributes(int from, const struct stat& st, int to);

// The permission bits for a copy of `from` (before the umask): its own, without set-id bits,
// and where it has an ACL the group bits only what the owning group's entry grants, so that
// the copy opens to nobody whom the original kept out.
mode_t CopyMode(int from, const struct stat& st);

// The process's file-mode creation mask, read without changing it (a umask() round trip would
// race with other threads creating files).
mode_t CurrentUmask();

}  // namespace tarvelin
