// The registry on systems that have none: one INI file per user (IniFile.h). A key is a group of
// the file, "HKEY_LOCAL_MACHINE/SOFTWARE/Brantwick/Tarvelin", and each value one of its entries.

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <vector>

#include "IniFile.h"
#include "Registry.h"
#include "SettingsFile.h"
#include "engine/io/Exceptions.h"
#include "engine/io/SafeFile.h"

namespace tarvelin {

namespace {

// An integer is kept as text with this prefix and eight hexadecimal digits, a string as Qt's
// byte array, so that neither can pass for the other and a name keeps every byte it has.
const QString kIntegerPrefix = QStringLiteral("dword:");

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::string FolderOf(const std::string& file) {
    const auto slash = file.rfind('/');
    return slash == 0 ? "/" : file.substr(0, slash);
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the folder and its missing parents, private to the user as a configuration folder is.
bool MakeFolders(const std::string& folder) {
    if (IsFolder(folder)) return true;
    const std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent)) return false;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return IsFolder(folder);
}

const char* RootName(TRootKey root) {
    return root == TRootKey::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

QString GroupOf(TRootKey root, const std::string& key) {
    QString group = RootName(root);
    for (const QString& name : QString::fromUtf8(key).split('\\', Qt::SkipEmptyParts))
        group += '/' + name;
    return group;
}

QString AsciiLower(QString text) {
    for (QChar& c : text)
        if (c >= 'A' && c <= 'Z') c = QChar(c.unicode() + ('a' - 'A'));
    return text;
}

// "/" and "\" would make a value name a path of sub-keys.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos;
}

struct TypedValue {
    enum class Kind { String, Integer, Other };
    Kind kind = Kind::Other;
    std::string text;
    std::int32_t number = 0;
};

// A plain text (typed in by hand) is a string too, unless it reads as an integer. Lists and Qt's
// other types are neither.
TypedValue Decode(const QVariant& stored) {
    if (stored.typeId() == QMetaType::QByteArray)
        return {TypedValue::Kind::String, stored.toByteArray().toStdString(), 0};
    if (stored.typeId() != QMetaType::QString) return {};
    const QString text = stored.toString();
    if (text.startsWith(kIntegerPrefix, Qt::CaseInsensitive)) {
        const QStringView digits = QStringView(text).mid(kIntegerPrefix.size());
        bool ok = false;
        const std::uint32_t number = digits.toUInt(&ok, 16);
        if (ok && !digits.isEmpty() && digits.size() <= 8 && digits[0] != '+' && digits[0] != '-')
            return {TypedValue::Kind::Integer, {}, static_cast<std::int32_t>(number)};
    }
    return {TypedValue::Kind::String, text.toStdString(), 0};
}

ERegistryException SetDataFailed(const std::string& name) {
    return ERegistryException("Failed to set data for '" + name + "'");
}

ERegistryException InvalidDataType(const std::string& name) {
    return ERegistryException("Invalid data type for '" + name + "'");
}

}  // namespace

std::string SettingsFileName() {
    std::string base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        base = config;
    } else {
        const std::string home = HomeFolder();
        if (home.empty()) return {};
        base = home + "/.config";
    }
    return base + "/Brantwick/Tarvelin.conf";
}

class TRegistry::Backend {
  public:
    // The open key's values by name, as read when it was opened or last written.
    void Take(const IniValues& all) {
        values.clear();
        const QString prefix = group + '/';
        for (const auto& [key, value] : all)
            if (key.startsWith(prefix) && !QStringView(key).mid(prefix.size()).contains('/'))
                values[key.mid(prefix.size())] = value;
    }

    // The stored name that matches `name`, exactly or else without regard to ASCII letter case.
    std::optional<QString> StoredName(const std::string& name) const {
        if (!open || !IsPlainName(name)) return std::nullopt;
        const QString wanted = QString::fromUtf8(name);
        if (values.count(wanted) != 0) return wanted;
        for (const auto& [stored, value] : values)
            if (AsciiLower(stored) == AsciiLower(wanted)) return stored;
        return std::nullopt;
    }

    std::optional<TypedValue> Lookup(const std::string& name) const {
        const auto stored = StoredName(name);
        if (!stored) return std::nullopt;
        return Decode(values.at(*stored));
    }

    // Read, changed and replaced under the lock, so that what another copy saved since the key
    // was opened stays.
    void Write(const std::string& name, const QVariant& value) {
        if (!open || !IsPlainName(name)) throw SetDataFailed(name);
        const IniFileLock lock(file);
        if (!lock.Held()) throw SetDataFailed(name);
        const auto current = LoadIniFile(file);
        const auto all = current ? ParseIni(FolderOf(file), *current) : std::nullopt;
        if (!all) throw SetDataFailed(name);
        Take(*all);
        const QString stored = StoredName(name).value_or(QString::fromUtf8(name));
        const auto text = IniWithValue(FolderOf(file), *current, group + '/' + stored, value);
        if (!text) throw SetDataFailed(name);
        try {
            WriteFileSafely(file, text->constData(), static_cast<std::size_t>(text->size()));
        } catch (const Exception&) {
            throw SetDataFailed(name);
        }
        values[stored] = value;
    }

    bool open = false;
    std::string file;
    QString group;
    std::map<QString, QVariant> values;
};

TRegistry::TRegistry() : backend_(std::make_unique<Backend>()) {}
TRegistry::~TRegistry() = default;

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    CloseKey();
    const std::string file = SettingsFileName();
    if (file.empty() || !MakeFolders(FolderOf(file))) return false;
    const auto text = LoadIniFile(file);
    const auto all = text ? ParseIni(FolderOf(file), *text) : std::nullopt;
    // A store whose lock is stuck could never be saved: it counts as one that cannot be written.
    if (!all || !IniFileLock(file).Held()) return false;
    const QString group = GroupOf(root_, key);
    const bool exists = std::any_of(all->begin(), all->end(), [&](const auto& entry) {
        return entry.first.startsWith(group + '/');
    });
    // A key is in the file once it holds a value; a new one is written with its first value.
    if (!exists && !canCreate) return false;
    backend_->open = true;
    backend_->file = file;
    backend_->group = group;
    backend_->Take(*all);
    return true;
}

void TRegistry::CloseKey() {
    backend_->open = false;
    backend_->values.clear();
}

bool TRegistry::ValueExists(const std::string& name) const {
    return backend_->Lookup(name).has_value();
}

std::string TRegistry::ReadString(const std::string& name) const {
    const auto value = backend_->Lookup(name);
    if (!value) return {};
    if (value->kind != TypedValue::Kind::String) throw InvalidDataType(name);
    return value->text;
}

std::int32_t TRegistry::ReadInteger(const std::string& name) const {
    const auto value = backend_->Lookup(name);
    if (!value) throw ERegistryException("Failed to get data for '" + name + "'");
    if (value->kind != TypedValue::Kind::Integer) throw InvalidDataType(name);
    return value->number;
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    backend_->Write(name, QByteArray(value.data(), static_cast<qsizetype>(value.size())));
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
    const auto number = static_cast<std::uint32_t>(value);
    backend_->Write(name, kIntegerPrefix + QString::number(number, 16).rightJustified(8, '0'));
}

}  // namespace tarvelin
