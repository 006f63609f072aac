#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QString>
#include <QVariant>
#include <map>
#include <optional>
#include <string>

namespace tarvelin {

// The settings file on systems without a registry: an INI file that QSettings reads and writes,
// handled so that a full disk, a stuck lock or a line garbled by hand never costs a value.

// Every key of an INI text, "group/name", with its value as QSettings reads it.
using IniValues = std::map<QString, QVariant>;

// The file's bytes, or none when this copy may not use it: full access or none, so a file it
// could read but not replace, one that is no single plain file of a size worth reading, or one
// whose lines Qt would misread, is not used at all. A missing file is an empty one.
std::optional<QByteArray> LoadIniFile(const std::string& file);

// Held while a copy reads, changes and replaces the file, so that two copies saving at once keep
// each other's values. Qt's own lock waits without end for a lock file it cannot take; this one
// gives up after a second.
class IniFileLock {
  public:
    explicit IniFileLock(const std::string& file);
    bool Held() const { return held_; }

  private:
    QLockFile lock_;
    bool held_;
};

// The INI text's keys and values; none when Qt reports an error. `folder` takes scratch files.
std::optional<IniValues> ParseIni(const std::string& folder, const QByteArray& text);

// The INI text with `key` set to `value`, as QSettings writes it, read back whole; none when that
// fails. It may then replace the file through WriteFileSafely.
std::optional<QByteArray> IniWithValue(const std::string& folder, const QByteArray& text,
                                       const QString& key, const QVariant& value);

}  // namespace tarvelin
