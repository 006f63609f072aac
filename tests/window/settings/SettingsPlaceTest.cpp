// The user's own links on the way to the settings file: into a folder of dotfiles, to a file
// among them. The file is read and written where the links lead, and the links stay links.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "support/TempFolder.h"
#include "window/settings/IniRegistry.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

constexpr const char* kKey = "SOFTWARE\\Brantwick\\Tarvelin";

// Builds a place for the settings below a temporary folder; each helper gives a path below it.
class Machine {
  public:
    std::string operator/(const std::string& name) const { return root_ / name; }

    std::string Folder(const std::string& name) const {
        fs::create_directories(*this / name);
        return *this / name;
    }
    void File(const std::string& name) const { WriteBytes(*this / name, "[Other]\nk=v\n"); }
    void Link(const std::string& name, const std::string& target) const {
        fs::create_symlink(target, *this / name);
    }

  private:
    TempFolder root_;
};

struct Place {
    const char* name;
    // Builds the place; gives the configuration folder, below the machine's root.
    std::function<std::string(const Machine&)> build;
    // The file a save replaces, below the machine's root.
    const char* savedTo;
    // The links that must still be links after the save.
    std::vector<const char*> links;
};

void PrintTo(const Place& place, std::ostream* out) { *out << place.name; }

class SettingsPlace : public testing::TestWithParam<Place> {
  protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", (machine_ / GetParam().build(machine_)).c_str(), 1);
    }

    Machine machine_;
};

TEST_P(SettingsPlace, IsReadAndWrittenWhereTheUsersLinksLead) {
    {
        IniRegistry registry(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(registry.OpenKey(kKey, true));
        registry.WriteString("fileSpec", "saved");
    }
    const std::string saved = ReadBytes(machine_ / GetParam().savedTo);
    EXPECT_NE(saved.find("fileSpec=@ByteArray(saved)"), std::string::npos) << saved;
    for (const char* link : GetParam().links)
        EXPECT_TRUE(fs::is_symlink(machine_ / link)) << link << " stays a link";
    IniRegistry registry(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKey(kKey, false));
    EXPECT_EQ(registry.ReadString("fileSpec"), "saved");
}

const Place kPlaces[] = {
    {"UsersOwnFolders",
     [](const Machine&) { return "config"; },
     "config/Brantwick/Tarvelin.conf",
     {}},
    {"UsersOwnLinkToAFileAmongTheirDotfiles",
     [](const Machine& m) {
         m.Folder("dotfiles/tarvelin");
         m.File("dotfiles/tarvelin/settings.ini");
         m.Folder("config/Brantwick");
         m.Link("config/Brantwick/Tarvelin.conf", "../../dotfiles/tarvelin/settings.ini");
         return "config";
     },
     "dotfiles/tarvelin/settings.ini",
     {"config/Brantwick/Tarvelin.conf"}},
    {"UsersOwnAbsoluteLinkToAFolderOfDotfiles",
     [](const Machine& m) {
         m.Folder("dotfiles/brantwick");
         m.Folder("config");
         m.Link("config/Brantwick", m / "dotfiles/brantwick");
         return "config";
     },
     "dotfiles/brantwick/Tarvelin.conf",
     {"config/Brantwick"}},
    {"UsersOwnLinkedConfigurationFolder",
     [](const Machine& m) {
         m.Folder("dotfiles/config");
         m.Link("config", "dotfiles/config");
         return "config";
     },
     "dotfiles/config/Brantwick/Tarvelin.conf",
     {"config"}},
};

INSTANTIATE_TEST_SUITE_P(Places, SettingsPlace, testing::ValuesIn(kPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvelin
