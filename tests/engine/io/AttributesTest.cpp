#include <acl/libacl.h>
#include <gtest/gtest.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "engine/convert/ConvertFile.h"
#include "support/TempFolder.h"

namespace tarvelin {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;
using Attributes = std::map<std::string, std::string>;

// What a file carries besides its bytes: extended attributes and the POSIX ACL, which an
// in-place conversion keeps. The file system of the temporary folder may lack either; such
// cases skip.

Attributes AttributesOf(const std::string& path, const std::string& prefix) {
    Attributes found;
    char names[65536];
    const ssize_t size = ::listxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < size;) {
        const std::string name(names + at);
        at += static_cast<ssize_t>(name.size()) + 1;
        if (!name.starts_with(prefix)) continue;
        char value[65536];
        const ssize_t n = ::getxattr(path.c_str(), name.c_str(), value, sizeof value);
        if (n >= 0) found[name] = std::string(value, static_cast<std::size_t>(n));
    }
    return found;
}

// Sets every attribute; false when the file system keeps no such attributes.
bool SetAttributes(const std::string& path, const Attributes& attributes) {
    for (const auto& [name, value] : attributes)
        if (::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) != 0) {
            if (errno == ENOTSUP) return false;
            ADD_FAILURE() << "setxattr " << name << ": " << std::strerror(errno);
        }
    return true;
}

std::string AccessListOf(const std::string& path) {
    acl_t acl = ::acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (acl == nullptr) return "";
    char* text = ::acl_to_any_text(acl, nullptr, ',', TEXT_NUMERIC_IDS);
    std::string result = text != nullptr ? text : "";
    ::acl_free(text);
    ::acl_free(acl);
    return result;
}

bool SetAccessList(const std::string& path, const char* text) {
    acl_t acl = ::acl_from_text(text);
    if (acl == nullptr) return false;
    const bool set = ::acl_set_file(path.c_str(), ACL_TYPE_ACCESS, acl) == 0;
    ::acl_free(acl);
    return set;
}

mode_t ModeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

const TestModeQuery kInPlace = [] { return false; };
const TestModeQuery kTestMode = [] { return true; };

TEST(AttributesTest, ExtendedAttributesStayInPlace) {
    TempFolder dir;
    const std::string a = dir.Write("a.txt", "one\n");
    const Attributes attributes{{"user.origin", "downloaded"},
                                {"user.empty", ""},
                                {"user.binary", std::string("\0\r\n\xff", 4)},
                                {"user.large", std::string(3000, 'x')}};
    if (!SetAttributes(a, attributes)) GTEST_SKIP() << "no user attributes on this file system";
    ConvertFile(a, kUnix, kDos, kInPlace);
    EXPECT_EQ(ReadBytes(a), "one\r\n");
    EXPECT_EQ(AttributesOf(a, "user."), attributes);
}

// A named user keeps access, and the owning group does not gain what the mask allows.
TEST(AttributesTest, AccessListStaysInPlaceWithItsMask) {
    TempFolder dir;
    const std::string a = dir.Write("a.txt", "one\n");
    if (!SetAccessList(a, "u::rw-,u:4321:rw-,g::---,m::rw-,o::---"))
        GTEST_SKIP() << "no POSIX ACLs on this file system";
    const std::string before = AccessListOf(a);
    ASSERT_NE(before.find("user:4321:rw-"), std::string::npos) << before;

    ConvertFile(a, kUnix, kDos, kInPlace);
    EXPECT_EQ(AccessListOf(a), before);
    EXPECT_EQ(ModeOf(a), 0660u) << "the group bits are the mask";

    // A copy is not given the ACL; its group bits then grant what the owning group had.
    ConvertFile(a, kDos, kUnix, kTestMode);
    EXPECT_EQ(ModeOf(a + ".tLv") & 070, 0u);
}

// An ordinary user cannot set security.* attributes; the conversion goes on without them.
TEST(AttributesTest, PrivilegedAttributesAnOrdinaryUserCannotSetDoNotStopTheConversion) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set a security.* attribute";
    TempFolder dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    const std::string a = dir.Write("a.txt", "one\n");
    if (!SetAttributes(a, {{"user.kept", "yes"}, {"security.tarvelin", "label"}}))
        GTEST_SKIP() << "no extended attributes on this file system";
    ASSERT_EQ(::chown(a.c_str(), 4321, 4321), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(4321) != 0 || ::setuid(4321) != 0) ::_exit(2);
        try {
            ConvertFile(a, kUnix, kDos, kInPlace);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(a), "one\r\n");
    EXPECT_EQ(AttributesOf(a, "user."), (Attributes{{"user.kept", "yes"}}));
}

// Giving the replacement to the file's owner clears file capabilities: they must be set after.
TEST(AttributesTest, FileCapabilitiesSurviveWhenRootReplacesAnotherUsersFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files away and set capabilities";
    TempFolder dir;
    const std::string tool = dir.Write("tool", "#!/bin/sh\n");
    ASSERT_EQ(::chown(tool.c_str(), 4321, 4321), 0);
    ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
    // Version 2 capability data: CAP_NET_BIND_SERVICE permitted and effective.
    const std::uint32_t capability[5] = {0x02000001, 1u << 10, 0, 0, 0};
    const std::string value(reinterpret_cast<const char*>(capability), sizeof capability);
    if (::setxattr(tool.c_str(), "security.capability", value.data(), value.size(), 0) != 0)
        GTEST_SKIP() << "cannot set file capabilities here: " << std::strerror(errno);

    ConvertFile(tool, kUnix, kDos, kInPlace);
    EXPECT_EQ(ReadBytes(tool), "#!/bin/sh\r\n");
    EXPECT_EQ(AttributesOf(tool, "security.capability"),
              (Attributes{{"security.capability", value}}));
    EXPECT_EQ(ModeOf(tool), 0755u);
}

}  // namespace
}  // namespace tarvelin
