#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvelin {

// The part of a desktop entry (an application's .desktop file) needed to start it on a file.
struct DesktopEntry {
    std::string location;  // the .desktop file itself
    std::string exec;      // the Exec value, string escapes already undone
    std::string name;
    std::string icon;
    bool terminal = false;
};

// Reads the [Desktop Entry] group of the file at `location`; nothing when it cannot be read or
// has no Exec line.
std::optional<DesktopEntry> ReadDesktopEntry(const std::string& location);

// Finds the file of a desktop file ID ("org.example.Editor.desktop") in the applications folders
// of the XDG data directories, the user's first. A "-" in the ID may stand for a sub-folder.
std::optional<std::string> FindDesktopFile(const std::string& id);

// The argument list that the entry's Exec line asks for when it opens `file`: quoting undone,
// %f %F %u %U replaced by `file` as one argument (dropped when `file` is empty), %i %c %k filled
// in, deprecated codes removed. Without a file code the file is appended as the last argument.
std::vector<std::string> ExecArguments(const DesktopEntry& entry, const std::string& file);

}  // namespace tarvelin
