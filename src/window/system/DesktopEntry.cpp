/*
 * Finds an application's desktop entry, reads it and builds the argument list that starts it on a
 * file. FindDesktopFile turns an ID into a path, ReadDesktopEntry parses that path, and
 * ExecArguments expands the Exec value. Escapes are undone in two layers, the order of which
 * matters: those of the string value while reading, those of the quoting when Exec is split.
 * Nothing is cached; the environment and the files are consulted at each call.
 */
#include "DesktopEntry.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace tarvelin {

namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The escapes every string value of a desktop entry may hold.
std::string UnescapeValue(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                out += value[i];
                break;
        }
    }
    return out;
}

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset.
    return value != nullptr && *value != '\0' ? value : fallback;
}

std::vector<std::string> DataDirectories() {
    const char* home = std::getenv("HOME");
    // The order is the search order, so an entry in the user's folder hides one of the same ID in
    // the system's.
    std::vector<std::string> dirs{
        EnvOr("XDG_DATA_HOME", std::string(home != nullptr ? home : "") + "/.local/share")};
    const std::string system = EnvOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    std::size_t begin = 0;
    // Empty parts are skipped: "/a::/b" gives "/a" and "/b". After the last part begin is size +
    // 1, which ends the loop.
    while (begin <= system.size()) {
        std::size_t end = system.find(':', begin);
        if (end == std::string::npos) end = system.size();
        if (end > begin) dirs.push_back(system.substr(begin, end - begin));
        begin = end + 1;
    }
    return dirs;
}

// `id` below `folder`, where each "-" may also be a folder boundary ("kde-kate.desktop" can be
// "kde/kate.desktop").
std::optional<std::string> FindBelow(const std::string& folder, const std::string& id) {
    const std::string direct = folder + "/" + id;
    if (::access(direct.c_str(), R_OK) == 0) return direct;
    // For "a-b-c.desktop" the order after the direct name is a/b-c.desktop, a/b/c.desktop,
    // a-b/c.desktop. Each call gets a shorter ID, so the recursion ends.
    for (std::size_t dash = id.find('-'); dash != std::string::npos; dash = id.find('-', dash + 1))
        if (auto found = FindBelow(folder + "/" + id.substr(0, dash), id.substr(dash + 1)))
            return found;
    return std::nullopt;
}

// Splits an Exec value into arguments: blanks separate, double quotes group, and inside quotes a
// backslash makes the next character literal.
std::vector<std::pair<std::string, bool>> SplitExec(const std::string& exec) {
    std::vector<std::pair<std::string, bool>> words;  // text, was quoted
    std::string word;
    bool inWord = false, quoted = false, inQuotes = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (inQuotes) {
            if (c == '"') {
                inQuotes = false;
            } else if (c == '\\' && i + 1 < exec.size()) {
                word += exec[++i];
            } else {
                word += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.emplace_back(word, quoted);
            word.clear();
            inWord = quoted = false;
        } else if (c == '"') {
            // A quote starts a word even if nothing follows inside it, so "" yields an empty
            // argument. The quoted mark stays until the word ends and thus covers words quoted
            // only in part.
            inWord = quoted = inQuotes = true;
        } else {
            inWord = true;
            word += c;
        }
    }
    // The last word has no blank after it; one whose quote is never closed is kept as well.
    if (inWord) words.emplace_back(word, quoted);
    return words;
}

bool IsFileCode(char code) { return code == 'f' || code == 'F' || code == 'u' || code == 'U'; }

}  // namespace

std::optional<DesktopEntry> ReadDesktopEntry(const std::string& location) {
    std::ifstream in(location, std::ios::binary);
    if (!in) return std::nullopt;
    DesktopEntry entry;
    entry.location = location;
    bool inGroup = false, hasExec = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with('[')) {
            // Any other group header switches reading off, so an Exec line of an additional action
            // does not replace the main one.
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inGroup || line.starts_with('#') || equals == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, equals));
        // Trimmed before unescaping, so that a blank written as \s at either end survives.
        const std::string value = UnescapeValue(Trim(line.substr(equals + 1)));
        if (key == "Exec") {
            entry.exec = value;
            hasExec = true;
        } else if (key == "Name") {
            entry.name = value;
        } else if (key == "Icon") {
            entry.icon = value;
        } else if (key == "Terminal") {
            entry.terminal = value == "true";
        }
    }
    // An Exec line with an empty value still counts as present.
    if (!hasExec) return std::nullopt;
    return entry;
}

std::optional<std::string> FindDesktopFile(const std::string& id) {
    // Sub-folders are written with dashes in an ID, never with slashes.
    if (id.empty() || id.find('/') != std::string::npos) return std::nullopt;
    for (const std::string& dir : DataDirectories())
        if (auto found = FindBelow(dir + "/applications", id)) return found;
    return std::nullopt;
}

std::vector<std::string> ExecArguments(const DesktopEntry& entry, const std::string& file) {
    std::vector<std::string> args;
    bool fileUsed = false;
    // The split comes before the file name is put in, so a name with blanks stays one argument.
    for (const auto& [word, quoted] : SplitExec(entry.exec)) {
        // Inside quotes field codes are not allowed; the text stays as written.
        if (quoted) {
            args.push_back(word);
            continue;
        }
        // A file code standing alone vanishes with an empty file, instead of leaving an empty
        // argument.
        if (word.size() == 2 && word[0] == '%' && IsFileCode(word[1])) {
            if (!file.empty()) args.push_back(file);
            fileUsed = true;
            continue;
        }
        // Becomes two arguments, which is why it is handled as a whole word; inside a longer word
        // it expands to nothing.
        if (word == "%i") {
            if (!entry.icon.empty()) args.insert(args.end(), {"--icon", entry.icon});
            continue;
        }
        std::string expanded;
        bool dropped = false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            // A percent sign at the end of the word has no code after it and stays.
            if (word[i] != '%' || i + 1 == word.size()) {
                expanded += word[i];
                continue;
            }
            const char code = word[++i];
            if (code == '%') {
                expanded += '%';
            } else if (IsFileCode(code)) {
                expanded += file;
                fileUsed = true;
            } else if (code == 'c') {
                expanded += entry.name;
            } else if (code == 'k') {
                expanded += entry.location;
            }  // the deprecated codes %d %D %n %N %v %m and unknown ones expand to nothing
            dropped = dropped || code != '%';
        }
        // With the name "Edit", "--title=%c" becomes "--title=Edit". A word that its codes leave
        // empty, such as "%c" without a name, is left out altogether.
        if (!expanded.empty() || !dropped) args.push_back(expanded);
    }
    // So "edit -n" opened on "/tmp/a.txt" gives edit, -n, /tmp/a.txt.
    if (!fileUsed && !file.empty()) args.push_back(file);
    return args;
}

}  // namespace tarvelin
