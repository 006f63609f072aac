// Getting names into the list and out of it, View and the menus, on a real folder tree.
#include <filesystem>

#include "FormTest.h"
#include "Version.h"

namespace tarvelin::fake {
namespace {

using Names = std::vector<std::string>;

// A current folder with files, a hidden one among them, a sub-folder, and a folder named like
// a match.
class FileList : public FormTest {
  protected:
    FileList() {
        for (const char* name : {"a.txt", "b.txt", ".hidden.txt", "noext", "sub/c.txt"})
            Write(name);
        std::filesystem::create_directory(folder / "folder.txt");
        form.SetToBegin();
    }
    std::string Write(const std::string& name) {
        std::filesystem::create_directories(std::filesystem::path(folder / name).parent_path());
        return folder.Write(name, "x\n");
    }
    // The list after pressing Add with `pattern`.
    Names Add(const std::string& pattern) {
        ui.newFile.SetText(pattern);
        ui.addButton.Click();
        return ui.fileList.Texts();
    }
    std::string Sub(const std::string& name) const {
        return EnsureTrailingBackslash(Listed("sub")) + name;
    }
};

struct AddCase {
    const char* pattern;
    Names expected;  // names in the current folder
};

// Windows' rules everywhere: "*.*" matches names without a dot, hidden files are found, folders
// (also one named like a match) and "." and ".." never. The matches come in the order of their
// bytes.
TEST_F(FileList, AddListsTheMatchingFilesOfThePatternsFolder) {
    const AddCase cases[] = {
        {"*.txt", {".hidden.txt", "a.txt", "b.txt"}},
        {"*.*", {".hidden.txt", "a.txt", "b.txt", "noext"}},
        {"?.txt", {"a.txt", "b.txt"}},
        {"sub/../noext", {"noext"}},
        {"*.zzz", {}},
        {"", {}},
    };
    const std::string statusBefore = ui.statusBar.text;
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        ui.fileList.Clear();
        Names expected;
        for (const std::string& name : c.expected) expected.push_back(Listed(name));
        EXPECT_EQ(Add(c.pattern), expected);
    }
    EXPECT_EQ(Add("sub/*"), Names{Sub("c.txt")});
    EXPECT_EQ(ui.statusBar.text, statusBefore);
}

// The folder's own order is whatever its file system keeps (on Linux, hashes or the reverse of
// creation); each Add sorts its own matches as the system lists a folder (by their bytes on
// Linux, letters without their case on Windows) and appends them after what is listed already.
TEST_F(FileList, EachAddListsItsMatchesInTheOrderTheSystemListsThem) {
    std::filesystem::create_directory(folder / "many");
    const Names created = {"f00987", "f01069", "f00554", "F99999", "f1", "f00554.txt", "_x"};
    for (const std::string& name : created) Write("many/" + name);
    ui.fileList.Add("already listed");
    Names expected = {"already listed"};
#ifdef _WIN32
    const auto order = {"f00554", "f00554.txt", "f00987", "f01069", "f1", "F99999", "_x"};
#else
    const auto order = {"F99999", "_x", "f00554", "f00554.txt", "f00987", "f01069", "f1"};
#endif
    for (const char* name : order)
        expected.push_back(EnsureTrailingBackslash(Listed("many")) + name);
    EXPECT_EQ(Add("many/*"), expected);
}

#ifndef _WIN32
TEST_F(FileList, AbsolutePatternFindsANameThatIsNotUtf8) {
    const std::string name = "caf\xe9.txt";
    Write(name);
    EXPECT_EQ(Add(Listed("caf*")), Names{Listed(name)});
}
#endif

TEST_F(FileList, MissingFolderShowsThePatternAsTypedUntilTheNextRun) {
    EXPECT_EQ(Add("nowhere/../nowhere/*.txt"), Names{});
    const std::string shown = "Path was not found: nowhere/../nowhere/*.txt";
    EXPECT_EQ(ui.statusBar.text, shown);
    // Nothing but a run writes the status line again.
    Add("*.txt");
    ui.OpenDialog1.answers.push_back({true, {Listed("a.txt")}, folder.Path()});
    ui.browseButton.Click();
    form.FormCreate({"tarvelin"});
    ui.application.Drop({Listed("b.txt")});
    ui.fileList.Select({0});
    ui.deleteButton.Click();
    ui.clearAllButton.Click();
    EXPECT_EQ(ui.statusBar.text, shown);
}

TEST_F(FileList, SamePatternTwiceListsEveryFileTwice) {
    Add("?.txt");
    const Names entries = Add("?.txt");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ((Names{entries[2], entries[3]}), (Names{entries[0], entries[1]}));
}

TEST_F(FileList, BrowseAppendsTheChosenFilesAndAddThenSearchesWhereTheDialogClosed) {
    EXPECT_EQ(ui.OpenDialog1.Title, "Files to convert");
    EXPECT_EQ(ui.OpenDialog1.Filter,
              "All files (*.*)|*.*|Text files (*.txt)|*.txt|HTML files (*.html)|*.html");
    EXPECT_EQ(ui.OpenDialog1.FilterIndex, 1);
    EXPECT_EQ(ui.OpenDialog1.Options,
              std::uint32_t{ofHideReadOnly | ofAllowMultiSelect | ofPathMustExist |
                            ofFileMustExist | ofNoReadOnlyReturn});
    const std::string sub = folder / "sub";
    const std::string c = Sub("c.txt"), a = Listed("a.txt");
    ui.OpenDialog1.answers.push_back({true, {sub + "/c.txt", sub + "/../a.txt"}, sub});
    ui.browseButton.Click();
    EXPECT_EQ(ui.fileList.Texts(), (Names{c, a}));

    ui.fileList.Clear();
    EXPECT_EQ(Add("*.*"), Names{c});

    ui.OpenDialog1.answers.push_back({false, {}, {}});
    ui.browseButton.Click();
    EXPECT_EQ(ui.fileList.Count(), 1u);
    EXPECT_EQ(ui.OpenDialog1.executed, 2);
}

TEST_F(FileList, DroppedNamesAreMadeAbsoluteInTheirOrderFoldersToo) {
    form.FormCreate({"tarvelin"});
    ui.fileList.Clear();
    EXPECT_TRUE(ui.application.Drop({"b.txt", folder / "sub", "sub/../a.txt"}));
    EXPECT_EQ(ui.fileList.Texts(), (Names{Listed("b.txt"), Listed("sub"), Listed("a.txt")}));
    // Any other message goes on to its window.
    EXPECT_FALSE(ui.application.OnMessage({TMessage::Kind::Other, {}}));
    EXPECT_EQ(ui.fileList.Count(), 3u);
}

// An empty argument names nothing and is skipped.
TEST_F(FileList, CommandLineNamesAreMadeAbsoluteInOrder) {
    form.AddCommandLineFiles(
        {"tarvelin", "", "b.txt", "sub/../a.txt", "", "b.txt", Listed("noext")});
    EXPECT_EQ(ui.fileList.Texts(),
              (Names{Listed("b.txt"), Listed("a.txt"), Listed("b.txt"), Listed("noext")}));
}

TEST_F(FileList, DeleteRemovesExactlyTheSelectedEntries) {
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Delete button", [this] { ui.deleteButton.Click(); }},
        {"Delete key", [this] { EXPECT_TRUE(ui.fileList.PressKey(kKeyDelete)); }},
        {"Shift+Delete", [this] { EXPECT_TRUE(ui.fileList.PressKey(kKeyDelete, ssShift)); }},
        {"Ctrl+Delete", [this] { EXPECT_TRUE(ui.fileList.PressKey(kKeyDelete, ssCtrl)); }},
        {"Alt+Delete", [this] { EXPECT_TRUE(ui.fileList.PressKey(kKeyDelete, ssAlt)); }},
        {"Shift+Ctrl+Alt+Delete",
         [this] { EXPECT_TRUE(ui.fileList.PressKey(kKeyDelete, ssShift | ssCtrl | ssAlt)); }},
    };
    for (const auto& [way, press] : ways) {
        SCOPED_TRACE(way);
        ui.fileList.Clear();
        for (const char* entry : {"0", "1", "2", "3", "4"}) ui.fileList.Add(entry);
        ui.fileList.Select({0, 2, 4});
        press();
        EXPECT_EQ(ui.fileList.Texts(), (Names{"1", "3"}));
    }
}

TEST_F(FileList, OtherKeysAreLeftToTheListAndClearAllEmptiesIt) {
    ui.fileList.Add("0");
    ui.fileList.Select({0});
    for (TKey key : {TKey{8}, kKeyReturn, kKeyEscape, TKey{'D'}})
        EXPECT_FALSE(ui.fileList.PressKey(key));
    EXPECT_EQ(ui.fileList.Count(), 1u);
    ui.fileList.Add("1");
    ui.clearAllButton.Click();
    EXPECT_EQ(ui.fileList.Count(), 0u);
}

// One request for all of them, so that the shell looks the editor up once.
TEST_F(FileList, ViewOpensEachSelectedEntryInNotepadAsItStands) {
    const Names entries = {Listed("a b; $(rm -rf x).txt"), Listed("skip.txt"),
                           Listed("\"quoted\".txt"), Listed(std::string(300, 'n'))};
    for (const std::string& entry : entries) ui.fileList.Add(entry);
    ui.viewButton.Click();
    EXPECT_TRUE(shellRequests.empty());
    ui.fileList.Select({0, 2, 3});
    ui.viewButton.Click();
    EXPECT_EQ(
        shellRequests,
        (std::vector<ShellRequest>{{"notepad.exe", {entries[0], entries[2], entries[3]}, "", 5}}));
}

TEST_F(FileList, HelpMenuOpensTheManualBesideTheProgramAndTheAddresses) {
    ui.Usermanual1.Click();
    ui.TarvelinHomePage1.Click();
    ui.BrantwickontheWeb1.Click();
    ui.SendemailtoCorvane1.Click();
    EXPECT_EQ(shellRequests,
              (std::vector<ShellRequest>{
                  {ExtractFilePath(ExecutableFileName()) + "tarvelin.txt", {""}, "", 5},
                  {kHomePage, {""}, "", 5},
                  {kMakerPage, {""}, "", 5},
                  {kAuthorMail, {""}, "", 5}}));
    EXPECT_EQ(std::string(kAuthorMail).rfind("mailto:", 0), 0u);
    EXPECT_TRUE(ui.window.boxes.empty());
}

// A request that no program on the system takes says so, instead of nothing happening; the
// status line keeps what it said until then when a program does take it.
TEST_F(FileList, ViewOrHelpThatNoProgramTakesSaysSoOnTheStatusLine) {
    ui.fileList.Add(Listed("a.txt"));
    ui.fileList.Select({0});
    const std::string manual = ExtractFilePath(ExecutableFileName()) + "tarvelin.txt";
    const struct {
        MenuItem* item;
        std::string line;
    } cases[] = {
        {nullptr, "No text editor was found to view the selected files"},
        {&ui.Usermanual1, "No program was found to open " + manual},
        {&ui.TarvelinHomePage1, std::string("No program was found to open ") + kHomePage},
        {&ui.SendemailtoCorvane1, std::string("No program was found to open ") + kAuthorMail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ui.statusBar.text = "before";
        shellServes = true;
        c.item ? c.item->Click() : ui.viewButton.Click();
        EXPECT_EQ(ui.statusBar.text, "before");
        shellServes = false;
        c.item ? c.item->Click() : ui.viewButton.Click();
        EXPECT_EQ(ui.statusBar.text, c.line);
    }
    EXPECT_TRUE(ui.window.boxes.empty());
}

// The product, its version and the copyright with the licence; nothing a user cannot use.
TEST_F(FileList, AboutBoxShowsTheProductTheVersionAndTheCopyrightOnly) {
    ui.About1.Click();
    ASSERT_EQ(ui.window.boxes.size(), 1u);
    EXPECT_EQ(ui.window.boxes[0].kind, Window::Box::Information);
    EXPECT_EQ(ui.window.boxes[0].title, "Information");
    EXPECT_EQ(ui.window.boxes[0].text,
              std::string("Tarvelin v") + kVersion +
                  "\n\nCopyright (c) 2026 Brantwick. Released under the MIT licence.");
    EXPECT_EQ(std::string(kVersion).rfind("2.1", 0), 0u);
}

TEST_F(FileList, ExitClosesTheWindow) {
    ui.window.Show();
    ui.Exit1.Click();
    EXPECT_FALSE(ui.window.visible);
    EXPECT_TRUE(ui.application.terminated);
}

}  // namespace
}  // namespace tarvelin::fake
