#include "IniFile.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSettings>
#include <cerrno>

namespace tarvelin {

namespace {

// Far beyond any file this program writes; a bigger one is not read into memory at all.
constexpr off_t kLargestFile = 16 * 1024 * 1024;
// Another copy holds the lock for a few milliseconds.
constexpr int kLockWaitMs = 1000;

std::string FolderOf(const std::string& file) {
    const auto slash = file.rfind('/');
    return slash == 0 ? "/" : file.substr(0, slash);
}

// Qt's INI reader lets a line that ends in "\" go on in the next one, and a value whose quote is
// never closed run to the end of the file; either swallows the values after it, and the next save
// would drop them. A comment (";") ends with its line whatever it holds.
bool EveryLineStandsAlone(const QByteArray& text) {
    bool quoted = false;
    bool lineStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (lineStart && (c == ' ' || c == '\t')) continue;
        if (lineStart && c == ';') {
            while (i + 1 < text.size() && text[i + 1] != '\n' && text[i + 1] != '\r') ++i;
            continue;
        }
        lineStart = c == '\n' || c == '\r';
        if (lineStart && quoted) return false;
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\') {
            if (i + 1 == text.size() || text[i + 1] == '\n' || text[i + 1] == '\r') return false;
            ++i;
        }
    }
    return !quoted;
}

// A file of its own beside the settings, private to the user, removed again with this object.
// QSettings keeps what it read of a path and reads it again only when the file's size or time
// has changed, so every text it is to read gets a name it has never seen.
class ScratchFile {
  public:
    explicit ScratchFile(const std::string& folder) {
        std::string pattern = folder + "/.Tarvelin.conf.XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) return;
        ::close(fd);
        name_ = pattern;
    }
    ~ScratchFile() {
        if (!name_.empty()) ::unlink(name_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    QString Name() const { return QFile::decodeName(name_.c_str()); }
    bool Fill(const QByteArray& text) const {
        QFile file(Name());
        return !name_.empty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(text) == text.size() && file.flush();
    }
    std::optional<QByteArray> Text() const {
        QFile file(Name());
        if (name_.empty() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
        QByteArray text = file.readAll();
        if (file.error() != QFileDevice::NoError) return std::nullopt;
        return text;
    }

  private:
    std::string name_;
};

IniValues AllValues(const QSettings& settings) {
    IniValues values;
    for (const QString& key : settings.allKeys()) values[key] = settings.value(key);
    return values;
}

}  // namespace

std::optional<QByteArray> LoadIniFile(const std::string& file) {
    // The mode bits count on their own, since root may write anything.
    if (::access(FolderOf(file).c_str(), W_OK | X_OK) != 0) return std::nullopt;
    struct stat st;
    if (::stat(file.c_str(), &st) != 0)
        return errno == ENOENT ? std::optional(QByteArray()) : std::nullopt;
    if (!S_ISREG(st.st_mode) || st.st_size > kLargestFile || st.st_nlink != 1 ||
        (st.st_mode & 0222) == 0 || ::access(file.c_str(), R_OK | W_OK) != 0)
        return std::nullopt;
    QFile in(QFile::decodeName(file.c_str()));
    if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray text = in.readAll();
    if (in.error() != QFileDevice::NoError || !EveryLineStandsAlone(text)) return std::nullopt;
    return text;
}

IniFileLock::IniFileLock(const std::string& file)
    : lock_(QFile::decodeName(file.c_str()) + ".lock"), held_(lock_.tryLock(kLockWaitMs)) {}

std::optional<IniValues> ParseIni(const std::string& folder, const QByteArray& text) {
    if (text.isEmpty()) return IniValues();
    const ScratchFile scratch(folder);
    if (!scratch.Fill(text)) return std::nullopt;
    const QSettings settings(scratch.Name(), QSettings::IniFormat);
    IniValues values = AllValues(settings);
    if (settings.status() != QSettings::NoError) return std::nullopt;
    return values;
}

// Qt's own save keeps a file that a full disk cut short and reports success, so the change is
// made in a scratch copy and checked against a fresh reading of what was written.
std::optional<QByteArray> IniWithValue(const std::string& folder, const QByteArray& text,
                                       const QString& key, const QVariant& value) {
    const ScratchFile scratch(folder);
    if (!scratch.Fill(text)) return std::nullopt;
    IniValues expected;
    {
        QSettings settings(scratch.Name(), QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
        if (settings.status() != QSettings::NoError) return std::nullopt;
        expected = AllValues(settings);
    }
    const auto written = scratch.Text();
    if (!written || !EveryLineStandsAlone(*written)) return std::nullopt;
    const auto readBack = ParseIni(folder, *written);
    if (!readBack || *readBack != expected) return std::nullopt;
    return written;
}

}  // namespace tarvelin
