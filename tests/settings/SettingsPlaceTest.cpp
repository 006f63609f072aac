// Whose folders and links the settings may be read and written through. Root is the user that
// matters most: started with another user's XDG_CONFIG_HOME (sudo -E), it must not write where
// that user points it. Another user here is an unused user id; files are given to it with chown.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "support/TempFolder.h"
#include "window/system/Registry.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

constexpr const char* kKey = "SOFTWARE\\Brantwick\\Tarvelin";
constexpr uid_t kOtherUser = 54321;
constexpr gid_t kOtherGroup = 54321;  // a group the user is no member of

// What the machine holds in a folder: each name with its type, owner, mode and content (a
// link's target), so that a test sees any file made, changed or given away.
void Look(const std::string& root, const std::string& name,
          std::map<std::string, std::string>& seen) {
    const std::string path = name.empty() ? root : root + "/" + name;
    struct stat st;
    ::lstat(path.c_str(), &st);
    std::string what = std::to_string(st.st_uid) + " " + std::to_string(st.st_mode);
    if (S_ISLNK(st.st_mode)) what += " -> " + fs::read_symlink(path).string();
    if (S_ISREG(st.st_mode)) what += " " + ReadBytes(path);
    seen[name] = what;
    if (S_ISDIR(st.st_mode))
        for (const auto& entry : fs::directory_iterator(path))
            Look(root, (name.empty() ? "" : name + "/") + entry.path().filename().string(), seen);
}

std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> seen;
    Look(root, "", seen);
    return seen;
}

// Builds a place for the settings below a temporary folder; each helper gives a path below it.
class Machine {
  public:
    std::string operator/(const std::string& name) const { return root_ / name; }
    const std::string& Root() const { return root_.Path(); }

    std::string Folder(const std::string& name, mode_t mode = 0700, uid_t owner = ::geteuid(),
                       gid_t group = ::getegid()) const {
        fs::create_directories(*this / name);
        Give(name, owner, mode, group);
        return *this / name;
    }
    void File(const std::string& name, mode_t mode = 0600, uid_t owner = ::geteuid(),
              gid_t group = ::getegid()) const {
        WriteBytes(*this / name, "[Other]\nk=" + name + "\n");
        Give(name, owner, mode, group);
    }
    void Link(const std::string& name, const std::string& target, uid_t owner = ::geteuid()) const {
        fs::create_symlink(target, *this / name);
        ::lchown((*this / name).c_str(), owner, static_cast<gid_t>(-1));
    }

  private:
    void Give(const std::string& name, uid_t owner, mode_t mode, gid_t group) const {
        ::chown((*this / name).c_str(), owner, group);
        ::chmod((*this / name).c_str(), mode);
    }

    TempFolder root_;
};

struct Place {
    const char* name;
    bool givesFilesAway;  // needs root
    // Builds the place; gives the configuration folder, below the machine's root.
    std::function<std::string(const Machine&)> build;
    // The file a save replaces, below the machine's root; empty when the settings cannot be used.
    const char* savedTo;
};

void PrintTo(const Place& place, std::ostream* out) { *out << place.name; }

class SettingsPlace : public testing::TestWithParam<Place> {
  protected:
    void SetUp() override {
        if (GetParam().givesFilesAway && ::geteuid() != 0)
            GTEST_SKIP() << "giving files to another user needs root";
        ::setenv("XDG_CONFIG_HOME", (machine_ / GetParam().build(machine_)).c_str(), 1);
    }

    Machine machine_;
};

TEST_P(SettingsPlace, IsUsedOnlyWhereNobodyElseCanChangeIt) {
    const auto before = Snapshot(machine_.Root());
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    const bool opens = registry.OpenKey(kKey, true);
    const std::string savedTo = GetParam().savedTo;
    if (savedTo.empty()) {
        EXPECT_FALSE(opens);
        EXPECT_EQ(Snapshot(machine_.Root()), before) << "nothing made, changed or followed";
        return;
    }
    ASSERT_TRUE(opens);
    registry.WriteString("fileSpec", "saved");
    EXPECT_NE(ReadBytes(machine_ / savedTo).find("fileSpec=@ByteArray(saved)"), std::string::npos);
    for (const auto& [name, what] : before) {
        if (what.find(" -> ") != std::string::npos) {
            EXPECT_TRUE(fs::is_symlink(machine_ / name)) << name << " stays a link";
        }
    }
}

const Place kPlaces[] = {
    {"UsersOwnFolders", false, [](const Machine&) { return "config"; },
     "config/Brantwick/Tarvelin.conf"},
    {"LinkPlantedAtTheFileNamingARootOnlyFile", true,
     [](const Machine& m) {
         m.Folder("config/Brantwick");
         m.File("victim");
         m.Link("config/Brantwick/Tarvelin.conf", m / "victim", kOtherUser);
         return "config";
     },
     ""},
    {"DanglingLinkPlantedAtTheFile", true,
     [](const Machine& m) {
         m.Folder("config/Brantwick");
         m.Link("config/Brantwick/Tarvelin.conf", m / "made-for-the-planter", kOtherUser);
         return "config";
     },
     ""},
    {"LinkedSettingsFolderPlanted", true,
     [](const Machine& m) {
         m.Folder("config");
         m.Folder("planters", 0755, kOtherUser);
         m.Link("config/Brantwick", m / "planters", kOtherUser);
         return "config";
     },
     ""},
    {"ConfigurationFolderOfAnotherUser", true,
     [](const Machine& m) {
         m.Folder("theirs", 0755, kOtherUser);
         return "theirs";
     },
     ""},
    {"LinkAboveTheConfigurationFolderMadeByAnotherUser", true,
     [](const Machine& m) {
         m.Folder("real/config");
         m.Link("up", m / "real", kOtherUser);
         return "up/config";
     },
     ""},
    {"SettingsFolderWritableByItsGroup", true,
     [](const Machine& m) {
         m.Folder("config/Brantwick", 0770, ::geteuid(), kOtherGroup);
         return "config";
     },
     ""},
    // Root's group is root's alone, as a private group is its user's: with a umask of 002 the
    // folders come out writable by it.
    {"FoldersAndFileWritableByTheUsersPrivateGroup", true,
     [](const Machine& m) {
         m.Folder("config/Brantwick", 0770, 0, 0);
         m.File("config/Brantwick/Tarvelin.conf", 0660, 0, 0);
         return "config";
     },
     "config/Brantwick/Tarvelin.conf"},
    {"ConfigurationFolderWritableByAllEvenIfSticky", false,
     [](const Machine& m) {
         m.Folder("config", 01777);
         return "config";
     },
     ""},
    {"FileWritableByItsGroup", true,
     [](const Machine& m) {
         m.Folder("config/Brantwick");
         m.File("config/Brantwick/Tarvelin.conf", 0660, ::geteuid(), kOtherGroup);
         return "config";
     },
     ""},
    {"FileOfAnotherUser", true,
     [](const Machine& m) {
         m.Folder("config/Brantwick");
         m.File("config/Brantwick/Tarvelin.conf", 0600, kOtherUser);
         return "config";
     },
     ""},
    {"UsersOwnLinkToAFileAmongTheirDotfiles", false,
     [](const Machine& m) {
         m.Folder("dotfiles/tarvelin");
         m.File("dotfiles/tarvelin/settings.ini");
         m.Folder("config/Brantwick");
         m.Link("config/Brantwick/Tarvelin.conf", "../../dotfiles/tarvelin/settings.ini");
         return "config";
     },
     "dotfiles/tarvelin/settings.ini"},
    {"UsersOwnAbsoluteLinkToAFolderOfDotfiles", false,
     [](const Machine& m) {
         m.Folder("dotfiles/brantwick");
         m.Folder("config");
         m.Link("config/Brantwick", m / "dotfiles/brantwick");
         return "config";
     },
     "dotfiles/brantwick/Tarvelin.conf"},
    {"UsersOwnLinkedConfigurationFolder", false,
     [](const Machine& m) {
         m.Folder("dotfiles/config");
         m.Link("config", "dotfiles/config");
         return "config";
     },
     "dotfiles/config/Brantwick/Tarvelin.conf"},
    {"UsersOwnLinkToAFileOfAnotherUser", true,
     [](const Machine& m) {
         m.File("theirs.conf", 0600, kOtherUser);
         m.Folder("config/Brantwick");
         m.Link("config/Brantwick/Tarvelin.conf", m / "theirs.conf");
         return "config";
     },
     ""},
    {"UsersOwnLinkIntoAFolderAnybodyMayWrite", false,
     [](const Machine& m) {
         m.Folder("shared", 0777);
         m.File("shared/Tarvelin.conf");
         m.Folder("config/Brantwick");
         m.Link("config/Brantwick/Tarvelin.conf", m / "shared/Tarvelin.conf");
         return "config";
     },
     ""},
    {"LinkThatNamesItself", false,
     [](const Machine& m) {
         m.Folder("config/Brantwick");
         m.Link("config/Brantwick/Tarvelin.conf", "Tarvelin.conf");
         return "config";
     },
     ""},
};

INSTANTIATE_TEST_SUITE_P(Places, SettingsPlace, testing::ValuesIn(kPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

// The folder is looked at again for every save: a link planted after the start is refused too.
TEST(SettingsPlaceLater, LinkPlantedBetweenTheLoadAndTheSaveIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving files to another user needs root";
    const Machine machine;
    ::setenv("XDG_CONFIG_HOME", machine.Folder("config").c_str(), 1);
    machine.File("victim");
    const auto victim = ReadBytes(machine / "victim");
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKey(kKey, true));
    fs::remove(machine / "config/Brantwick/Tarvelin.conf");
    machine.Link("config/Brantwick/Tarvelin.conf", machine / "victim", kOtherUser);
    EXPECT_THROW(registry.WriteValues({{"fileSpec", "x"}, {"testMode", 1}}), ERegistryException);
    EXPECT_EQ(ReadBytes(machine / "victim"), victim);
    EXPECT_TRUE(fs::is_symlink(machine / "config/Brantwick/Tarvelin.conf"));
}

}  // namespace
}  // namespace tarvelin
