#include "FileAttributes.h"

#include <acl/libacl.h>
#include <attr/error_context.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "FileOps.h"

namespace tarvelin {

namespace {

constexpr std::string_view kAccessList = "system.posix_acl_access";

// The names of `fd`'s extended attributes, NUL-separated; empty where it has none or the file
// system keeps none.
std::vector<char> AttributeNames(int fd) {
    std::vector<char> names;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size <= 0) return {};
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            return names;
        }
        if (errno != ERANGE) return {};  // grew in between: ask again
    }
}

bool HasName(const std::vector<char>& names, std::string_view wanted) {
    for (std::size_t at = 0; at < names.size();) {
        const std::string_view name(names.data() + at);
        if (name == wanted) return true;
        at += name.size() + 1;
    }
    return false;
}

// Attributes that only privileged processes may set, and that an ordinary user's copy may do
// without: a label or capability that cannot be set is not one that grants anything.
bool Privileged(std::string_view name) {
    return name.starts_with("security.") || name.starts_with("trusted.");
}

// Carries which attributes one attr_copy_fd pass copies and what went wrong in it.
struct CopyPass {
    error_context base;  // first: libattr hands this pointer back to the callbacks
    bool privileged;
    int error = 0;
};

int CopyInThisPass(const char* name, error_context* context) {
    const auto* pass = reinterpret_cast<CopyPass*>(context);
    // The ACL is the permission copy's business; xattr.conf names those that are never copied.
    if (attr_copy_action(name, context) != 0) return 0;
    return Privileged(name) == pass->privileged;
}

void NoteError(error_context* context, const char*, ...) {
    auto* pass = reinterpret_cast<CopyPass*>(context);
    const int error = errno;
    const bool mayGoWithout =
        pass->privileged && (error == EPERM || error == EACCES || error == ENOTSUP);
    if (!mayGoWithout && pass->error == 0) pass->error = error != 0 ? error : EIO;
}

// The group bits that nobody gains by: what both the owning group's entry and the mask allow.
mode_t NarrowedMode(int from, const struct stat& st) {
    mode_t group = (st.st_mode >> 3) & 7;  // with an ACL, these are the mask's bits
    if (acl_t acl = ::acl_get_fd(from)) {
        acl_entry_t entry;
        for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1;
             which = ACL_NEXT_ENTRY) {
            acl_tag_t tag;
            acl_permset_t permissions;
            if (::acl_get_tag_type(entry, &tag) != 0 || tag != ACL_GROUP_OBJ ||
                ::acl_get_permset(entry, &permissions) != 0)
                continue;
            mode_t owningGroup = 0;
            if (::acl_get_perm(permissions, ACL_READ) == 1) owningGroup |= 4;
            if (::acl_get_perm(permissions, ACL_WRITE) == 1) owningGroup |= 2;
            if (::acl_get_perm(permissions, ACL_EXECUTE) == 1) owningGroup |= 1;
            group &= owningGroup;
        }
        ::acl_free(acl);
    } else {
        group = 0;
    }
    return (st.st_mode & ~mode_t{070}) | (group << 3);
}

// Read while the program starts, before it has threads that could create files meanwhile.
const mode_t kUmaskAtStart = [] {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}();

std::string Reason(int error) {
    errno = error;
    return LastSystemError();
}

}  // namespace

std::string KeepAttributes(int from, const struct stat& st, int to) {
    // The owner first: giving a file away clears its set-id bits and file capabilities, which
    // the attributes and the mode then put back.
    if (::fchown(to, st.st_uid, st.st_gid) != 0) return "its owner or group cannot be kept";

    mode_t mode = st.st_mode & 07777;
    const std::vector<char> names = AttributeNames(from);
    if (!names.empty()) {
        for (const bool privileged : {false, true}) {
            CopyPass pass{{NoteError, nullptr, nullptr}, privileged};
            if (::attr_copy_fd(nullptr, from, nullptr, to, CopyInThisPass, &pass.base) != 0 &&
                pass.error != 0)
                return "its extended attributes could not be kept: " + Reason(pass.error);
        }
        if (HasName(names, kAccessList) && ::perm_copy_fd(nullptr, from, nullptr, to, nullptr) != 0)
            mode = NarrowedMode(from, st);
    }
    // After the ACL, so that the set-id bits are exactly the original's; the group bits of a
    // file with an ACL are its mask, which this sets to what it already is.
    if (::fchmod(to, mode) != 0) return "its permissions could not be kept: " + LastSystemError();
    return "";
}

mode_t CopyMode(int from, const struct stat& st) {
    const bool accessList = HasName(AttributeNames(from), kAccessList);
    return (accessList ? NarrowedMode(from, st) : st.st_mode) & 0777;
}

mode_t CurrentUmask() {
    // Since Linux 4.7 the kernel reports it; before that, or without /proc, the mask the program
    // started with stands in.
    const mode_t atStart = kUmaskAtStart;
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return atStart;
    char text[4096];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return atStart;
    text[n] = '\0';
    const char* line = std::strstr(text, "\nUmask:");
    unsigned mask = 0;
    if (line == nullptr || std::sscanf(line + 7, "%o", &mask) != 1) return atStart;
    return static_cast<mode_t>(mask & 0777);
}

}  // namespace tarvelin
