#pragma once

#include <QString>
#include <QVariant>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "IniLines.h"
#include "SettingsFolder.h"

namespace tarvelin {

// The settings file on systems without a registry: an INI text that QSettings reads, and that a
// save changes only in the lines of the values it writes, so that whatever else the file holds
// (other keys, comments, bytes that are not UTF-8, values of types Qt does not know) stays
// exactly as it was. QSettings reads only paths: every text goes to a scratch file of its own in
// the settings folder first.

// Every key of an INI text, "group/name", with its value as QSettings reads it.
using IniValues = std::map<QString, QVariant>;
// For each key, the index (in the text's IniLine list) of the entry QSettings takes it from.
using IniEntryLines = std::map<QString, std::size_t>;

// The text's keys and values; none when Qt reports an error in it.
std::optional<IniValues> ParseIni(const SettingsFolder& folder, std::string_view text);

// Which entry of `lines` gives each key of the text its value; none when Qt reports an error.
std::optional<IniEntryLines> FindEntryLines(const SettingsFolder& folder, std::string_view text,
                                            const std::vector<IniLine>& lines);

// `text` with each key of `changes` set to its value as QSettings writes it: the entries that held
// these keys go (with a section header that keeps no entry of its own), the new ones are added in
// a section at the end, and every other byte stays. The result is read back before it is given:
// none when it would not read as the old values with these changes, or when Qt fails.
std::optional<std::string> IniWithChanges(const SettingsFolder& folder, std::string_view text,
                                          const std::vector<IniLine>& lines,
                                          const IniEntryLines& entryLines,
                                          const IniValues& changes);

}  // namespace tarvelin
