#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/convert/LineBreakStyle.h"
#include "window/components/OpenDialog.h"

// The main window as it is laid out, for every toolkit to build it alike: places and sizes in
// pixels at 96 pixels per inch, captions ("&" marks the mnemonic), hints (tool tips), the tab
// order, the menus. The values a handler changes later (texts, selections, the status line) are
// set by the form itself, from the second half of this file.
namespace tarvelin::design {

struct Bounds {
    int left;
    int top;
    int width;
    int height;
};

struct Control {
    const char* name;
    Bounds bounds;
    const char* caption;  // "" where the control has none
    const char* hint;     // "" where the control has none
    // What a screen reader calls a control that has no caption to tell it by; "" where the
    // caption serves.
    const char* accessibleName = "";
};

struct MenuItem {
    const char* name;
    const char* caption;  // "-" draws a separator
};

inline constexpr const char* kFormName = "mainForm";
inline constexpr const char* kFormCaption = "Tarvelin";
inline constexpr int kFormLeft = 197;
inline constexpr int kFormTop = 194;
// The client area below the menu bar, status bar included.
inline constexpr int kClientWidth = 543;
inline constexpr int kClientHeight = 187;
// 8 points, 11 pixels high at 96 pixels per inch.
inline constexpr const char* kFontName = "MS Sans Serif";
inline constexpr int kFontPoints = 8;
// The size of the desktop's own text that the design is drawn for: Qt's and most desktops' first
// choice. Where the user has chosen larger text, the whole design grows by as much.
inline constexpr double kDesktopFontPoints = 9;

// A length of the design at `factor` times its size, in whole pixels.
inline int Scaled(int length, double factor) {
    return static_cast<int>(std::lround(length * factor));
}
// A place of the design at `factor` times its size. Its edges are rounded, not its size, so that
// controls that meet in the design still meet.
inline Bounds Scaled(const Bounds& b, double factor) {
    const int left = Scaled(b.left, factor);
    const int top = Scaled(b.top, factor);
    return {left, top, Scaled(b.left + b.width, factor) - left,
            Scaled(b.top + b.height, factor) - top};
}

inline constexpr Control kNewFile{"newFile", {8, 5, 249, 21}, "", "", "File pattern"};
inline constexpr Control kFileList{"fileList", {8, 27, 249, 134}, "", "", "Files to convert"};
inline constexpr int kFileListItemHeight = 13;
// Enter presses the default button unless another button has the focus.
inline constexpr Control kAddButton{
    "addButton", {264, 5, 65, 21}, "&Add", "Add the files that match the wildcards on the left"};
inline constexpr Control kBrowseButton{
    "browseButton", {264, 32, 65, 21}, "&Browse...", "Open a dialog to browse for files"};
inline constexpr Control kDeleteButton{
    "deleteButton", {264, 56, 65, 21}, "&Delete", "Remove the selected files from the list"};
// View opens Notepad on Windows, and the desktop's text editor elsewhere.
#ifdef _WIN32
inline constexpr const char* kViewHint = "Use Notepad to examine each selected file in the list";
#else
inline constexpr const char* kViewHint =
    "Use the text editor to examine each selected file in the list";
#endif
inline constexpr Control kViewButton{"viewButton", {264, 80, 65, 21}, "&View...", kViewHint};
inline constexpr Control kClearAllButton{
    "clearAllButton", {264, 104, 65, 21}, "&Clear All", "Remove all files from the list"};
inline constexpr Control kConvertFrom{
    "convertFrom", {336, 0, 97, 129}, " Convert From ", "Input file format"};
inline constexpr std::array<const char*, 4> kConvertFromItems{"Unix", "Macintosh", "DOS (PC)",
                                                              "Auto Detect"};
inline constexpr Control kConvertTo{"convertTo", {440, 0, 97, 103}, " To ", "Output file format"};
inline constexpr std::array<const char*, 3> kConvertToItems{"Unix", "Macintosh", "DOS (PC)"};
// The height of each radio button in the two groups.
inline constexpr int kRadioItemHeight = 17;
inline constexpr Control kTestMode{
    "testMode",
    {448, 112, 89, 17},
    "&Test mode",
    "Append '.tLv' to filename of output file instead of overwriting the original file"};
inline constexpr Control kBeginButton{"beginButton", {336, 136, 201, 25}, "&Start Conversion", ""};
// Simple text only, no size grip; it ignores the mouse. It stays enabled, for a screen reader
// tells a disabled control as unavailable.
inline constexpr Control kStatusBar{"statusBar", {0, 168, 543, 19}, "", "", "Status"};

inline constexpr const Control* kDefaultButton = &kAddButton;
inline constexpr std::array<const Control*, 11> kTabOrder{
    &kNewFile,        &kFileList,    &kAddButton, &kBrowseButton, &kDeleteButton, &kViewButton,
    &kClearAllButton, &kConvertFrom, &kConvertTo, &kTestMode,     &kBeginButton};

inline constexpr const char* kMainMenuName = "MainMenu1";
inline constexpr MenuItem kFileMenu{"File1", "&File"};
inline constexpr std::array<MenuItem, 1> kFileMenuItems{{{"Exit1", "E&xit"}}};
inline constexpr MenuItem kHelpMenu{"Help1", "&Help"};
inline constexpr std::array<MenuItem, 7> kHelpMenuItems{{
    {"Usermanual1", "&User manual"},
    {"N2", "-"},
    {"TarvelinHomePage1", "&Tarvelin Home Page"},
    {"BrantwickontheWeb1", "&Brantwick on the Web"},
    {"SendemailtoCorvane1", "&Send email to Corvane"},
    {"N1", "-"},
    {"About1", "&About..."},
}};

// What the form sets when it is created.
inline constexpr const char* kNewFileText = "*.*";
inline constexpr LineBreakStyle kConvertFromIndex = kAutoDetect;
inline constexpr LineBreakStyle kConvertToIndex = kDos;
inline constexpr bool kTestModeChecked = true;
inline constexpr const char* kStatusText =
    "Build a file list using drag and drop, Browse (using a dialog) or Add (enter wildcards in "
    "text field)";
inline constexpr const char* kOpenDialogTitle = "Files to convert";
inline constexpr const char* kOpenDialogFilter =
    "All files (*.*)|*.*|Text files (*.txt)|*.txt|HTML files (*.html)|*.html";
inline constexpr int kOpenDialogFilterIndex = 1;
inline constexpr std::uint32_t kOpenDialogOptions =
    ofHideReadOnly | ofAllowMultiSelect | ofPathMustExist | ofFileMustExist | ofNoReadOnlyReturn;

}  // namespace tarvelin::design
