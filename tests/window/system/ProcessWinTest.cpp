// Shell.h declares SW_SHOW, which <windows.h> then defines as a macro.
// clang-format off
#include "window/system/Shell.h"
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WinProcess.h"
#include "WinTestFolder.h"
#include "engine/io/WinStrings.h"
#include "window/system/Paths.h"

namespace tarvelin {
namespace {

using wintest::Exists;
using wintest::ReadBytes;
using wintest::SelfPath;
using wintest::TestFolder;

// Waits for a process we do not wait for to leave its mark.
bool AppearsSoon(const std::string& path) {
    for (int i = 0; i < 1000 && !Exists(path); ++i) ::Sleep(10);
    ::Sleep(50);  // let it finish writing
    return Exists(path);
}

// Blanks, quotes and backslashes in every position the command-line rules treat specially.
TEST(CommandLineWin, ArgumentsArriveUnchanged) {
    const std::vector<std::string> arguments{
        "plain",          "two words", "",   "say \"hi\"",
        "C:\\trailing\\", "a\\\\\"b",  "\t", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"};
    std::vector<std::string> call{"--print-arguments"};
    call.insert(call.end(), arguments.begin(), arguments.end());
    std::string expected;
    for (const auto& argument : arguments) expected += argument + "\n";
    EXPECT_EQ(wintest::RunProcess(SelfPath(), call).out, expected);
}

// A program's parameters reach it whole, and longer than the 255 characters of old buffers.
TEST(ShellWin, ShellOpenPassesTheParameterTextAsItIs) {
    TestFolder folder;
    const std::string parameters = "--write-command-line C:\\some folder\\" +
                                   std::string(300, 'x') + " \"quoted\" \xE6\x97\xA5.txt";
    ShellOpen(SelfPath(), parameters, folder.Path(), SW_SHOW);
    ASSERT_TRUE(AppearsSoon(folder.Path("command-line.txt")));
    EXPECT_EQ(ReadBytes(folder.Path("command-line.txt")), parameters);
}

// View hands Notepad one list entry at a time: a name with blanks must stay one argument. A copy
// of this program named notepad.exe stands in for Notepad and writes down its command line.
TEST(ShellWin, NotepadGetsEachNameQuotedAsOneArgument) {
    TestFolder folder;
    const std::string notepad = folder.Path("notepad.exe");
    ASSERT_TRUE(::CopyFileW(Utf8ToWide(SelfPath()).c_str(), Utf8ToWide(notepad).c_str(), TRUE));
    // It writes into its current folder.
    const std::string saved = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(folder.Path()));
    const std::string name = "C:\\some folder\\two words \xE6\x97\xA5.txt";
    ShellOpen(notepad, name, "", SW_SHOW);
    SetCurrentDir(saved);
    ASSERT_TRUE(AppearsSoon(folder.Path("command-line.txt")));
    EXPECT_EQ(ReadBytes(folder.Path("command-line.txt")), "\"" + name + "\"");
}

}  // namespace
}  // namespace tarvelin
