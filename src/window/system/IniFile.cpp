#include "IniFile.h"

#include <QFile>
#include <QSettings>

namespace tarvelin {

namespace {

// A scratch file in the settings folder, removed again with this object.
class ScratchFile {
  public:
    ScratchFile(const SettingsFolder& folder, std::string_view text)
        : folder_(folder), name_(folder.CreateScratchFile(text)) {}
    ~ScratchFile() {
        if (name_) folder_.RemoveFile(*name_);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    bool Made() const { return name_.has_value(); }
    // Each scratch file has a name never used before: QSettings reads a path again only when its
    // size or time has changed.
    QString Path() const { return QFile::decodeName(folder_.PathOf(*name_).c_str()); }
    std::optional<std::string> Text() const { return folder_.ReadScratchFile(*name_); }

  private:
    const SettingsFolder& folder_;
    std::optional<std::string> name_;
};

IniValues AllValues(const QSettings& settings) {
    IniValues values;
    for (const QString& key : settings.allKeys()) values[key] = settings.value(key);
    return values;
}

// The marks that FindEntryLines and the check of IniWithChanges give the entries' values.
const std::string kOldEntry = "L";
const std::string kNewEntry = "N";

// Each key's value in a text whose values are all marks (ParseIni's strings); none when Qt
// reports an error.
std::optional<std::map<QString, QString>> MarksOf(const SettingsFolder& folder,
                                                  std::string_view marked) {
    const auto values = ParseIni(folder, marked);
    if (!values) return std::nullopt;
    std::map<QString, QString> marks;
    for (const auto& [key, value] : *values) {
        if (value.typeId() != QMetaType::QString) return std::nullopt;
        marks[key] = value.toString();
    }
    return marks;
}

QString Mark(const std::string& mark, std::size_t index) {
    return QString::fromStdString(mark + std::to_string(index));
}

// The changed keys in a text of their own, as QSettings writes them, checked by reading it back.
std::optional<std::string> TextOfChanges(const SettingsFolder& folder, const IniValues& changes) {
    const ScratchFile scratch(folder, "");
    if (!scratch.Made()) return std::nullopt;
    {
        QSettings settings(scratch.Path(), QSettings::IniFormat);
        for (const auto& [key, value] : changes) settings.setValue(key, value);
        settings.sync();
        if (settings.status() != QSettings::NoError) return std::nullopt;
    }
    auto text = scratch.Text();
    if (!text || ParseIni(folder, *text) != changes) return std::nullopt;
    return text;
}

bool EndsInBreak(std::string_view text) {
    return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

// What goes between the kept text and the new section: a line break where the text has none at
// its end, and a blank line, as Qt writes between sections, where the text has none.
std::string Separator(std::string_view kept) {
    if (kept.empty()) return {};
    std::string separator;
    if (EndsInBreak(kept))
        kept.remove_suffix(kept.ends_with("\r\n") ? 2 : 1);
    else
        separator = "\n";
    if (!kept.empty() && !EndsInBreak(kept)) separator += "\n";
    return separator;
}

// The entries that go: those that gave the changed keys their values, and a section header all
// of whose entries go with them.
std::vector<bool> LinesToDrop(const std::vector<IniLine>& lines, const IniEntryLines& entryLines,
                              const IniValues& changes) {
    std::vector<bool> dropped(lines.size(), false);
    for (const auto& [key, value] : changes)
        if (const auto found = entryLines.find(key); found != entryLines.end())
            dropped[found->second] = true;
    for (std::size_t header = 0; header < lines.size(); ++header) {
        if (lines[header].kind != IniLine::Kind::Section) continue;
        std::size_t entries = 0;
        std::size_t gone = 0;
        for (std::size_t i = header + 1; i < lines.size(); ++i) {
            if (lines[i].kind == IniLine::Kind::Section) break;
            ++entries;
            gone += dropped[i] ? 1 : 0;
        }
        dropped[header] = entries > 0 && entries == gone;
    }
    return dropped;
}

}  // namespace

std::optional<IniValues> ParseIni(const SettingsFolder& folder, std::string_view text) {
    if (text.empty()) return IniValues();
    const ScratchFile scratch(folder, text);
    if (!scratch.Made()) return std::nullopt;
    const QSettings settings(scratch.Path(), QSettings::IniFormat);
    IniValues values = AllValues(settings);
    if (settings.status() != QSettings::NoError) return std::nullopt;
    return values;
}

std::optional<IniEntryLines> FindEntryLines(const SettingsFolder& folder, std::string_view text,
                                            const std::vector<IniLine>& lines) {
    const auto marks = MarksOf(folder, IniText(text, lines, {}, kOldEntry));
    if (!marks) return std::nullopt;
    IniEntryLines entries;
    const QString prefix = QString::fromStdString(kOldEntry);
    for (const auto& [key, mark] : *marks) {
        bool ok = false;
        const qulonglong index =
            mark.startsWith(prefix) ? mark.mid(prefix.size()).toULongLong(&ok) : 0;
        if (!ok || index >= lines.size()) return std::nullopt;
        entries[key] = static_cast<std::size_t>(index);
    }
    return entries;
}

std::optional<std::string> IniWithChanges(const SettingsFolder& folder, std::string_view text,
                                          const std::vector<IniLine>& lines,
                                          const IniEntryLines& entryLines,
                                          const IniValues& changes) {
    const auto added = TextOfChanges(folder, changes);
    const auto addedLines = added ? SplitIniLines(*added) : std::nullopt;
    if (!addedLines) return std::nullopt;
    const std::vector<bool> dropped = LinesToDrop(lines, entryLines, changes);
    const std::string kept = IniText(text, lines, dropped);
    const std::string separator = Separator(kept);

    // Read with marks for values, the new text must take every key that did not change from the
    // same line as before, and each changed one from its new line: nothing else in the file may
    // change its meaning, and no forgotten spelling of a changed key may win over the new one.
    const std::string addedMarked = IniText(*added, *addedLines, {}, kNewEntry);
    const auto addedMarks = MarksOf(folder, addedMarked);
    if (!addedMarks || addedMarks->size() != changes.size()) return std::nullopt;
    std::map<QString, QString> expected = *addedMarks;
    for (const auto& [key, line] : entryLines)
        if (changes.count(key) == 0) expected[key] = Mark(kOldEntry, line);
    const auto seen =
        MarksOf(folder, IniText(text, lines, dropped, kOldEntry) + separator + addedMarked);
    if (!seen || *seen != expected) return std::nullopt;
    return kept + separator + *added;
}

}  // namespace tarvelin
