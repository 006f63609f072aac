// The registry on systems that have none: one INI file per user (IniFile.h). A key is a group of
// the file, "HKEY_LOCAL_MACHINE/SOFTWARE/Brantwick/Tarvelin", and each value one of its entries.

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <vector>

#include "IniFile.h"
#include "IniLines.h"
#include "Registry.h"
#include "SettingsFile.h"
#include "SettingsFolder.h"

namespace tarvelin {

namespace {

// An integer is kept as text with this prefix and eight hexadecimal digits, a string as Qt's
// byte array, so that neither can pass for the other and a name keeps every byte it has.
const QString kIntegerPrefix = QStringLiteral("dword:");

// Far beyond any file this program writes; a bigger one is not read into memory at all.
constexpr std::size_t kLargestFile = 16 * 1024 * 1024;
// A copy that saves holds the lock for one reading and one replacing of the file: some
// milliseconds for a file of a few kilobytes, about a second for one of the largest size.
constexpr std::chrono::milliseconds kLockWait{10000};

const char* kSettingsFile = "Brantwick/Tarvelin.conf";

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

QVariant Encoded(const TRegistryValue& value) {
    if (const auto* text = std::get_if<std::string>(&value.data))
        return QByteArray(text->data(), static_cast<qsizetype>(text->size()));
    const auto number = static_cast<std::uint32_t>(std::get<std::int32_t>(value.data));
    return kIntegerPrefix + QString::number(number, 16).rightJustified(8, '0');
}

// $XDG_CONFIG_HOME, or ~/.config when that is unset or not an absolute path; empty when no home
// folder is known.
std::string ConfigurationFolder() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return config;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.config";
}

// The settings file as one copy of the program finds it while it holds the lock: its folder, its
// text and the text's lines. None when it cannot be used: the folder or file are not the user's
// alone, the lock is held too long, or Qt would misread the text.
struct LockedStore {
    SettingsFolder folder;
    SettingsFolder::Lock lock;
    std::string text;
    std::vector<IniLine> lines;

    static std::optional<LockedStore> Open() {
        const std::string config = ConfigurationFolder();
        auto folder = config.empty() ? std::nullopt : SettingsFolder::Open(config, kSettingsFile);
        auto lock = folder ? folder->TakeLock(kLockWait) : std::nullopt;
        auto text = lock ? folder->ReadFile(kLargestFile) : std::nullopt;
        auto lines = text ? SplitIniLines(*text) : std::nullopt;
        if (!lines) return std::nullopt;
        return LockedStore{std::move(*folder), std::move(*lock), std::move(*text),
                           std::move(*lines)};
    }
};

bool IsUtf8(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toUtf8() ==
           QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString WithoutTrailingReplacements(QString text) {
    while (text.endsWith(QChar::ReplacementCharacter)) text.chop(1);
    return text;
}

// The bytes of `key`'s value where it is plain text and not UTF-8, which Qt read as `read`.
std::optional<std::string> HandTypedBytes(const LockedStore& store,
                                          const std::optional<IniEntryLines>& entryLines,
                                          const QString& key, const QString& read) {
    if (!entryLines) return std::nullopt;
    const auto line = entryLines->find(key);
    if (line == entryLines->end()) return std::nullopt;
    auto raw = PlainValueBytes(store.text, store.lines[line->second]);
    if (!raw || IsUtf8(*raw)) return std::nullopt;
    // Only where Qt's reading is these very bytes, with U+FFFD for those that are not UTF-8
    // (Qt drops them at the end).
    const QString lossy = QString::fromUtf8(raw->data(), static_cast<qsizetype>(raw->size()));
    if (WithoutTrailingReplacements(lossy) != WithoutTrailingReplacements(read))
        return std::nullopt;
    return raw;
}

}  // namespace

std::string SettingsFileName() {
    const std::string config = ConfigurationFolder();
    return config.empty() ? std::string() : config + "/" + kSettingsFile;
}

class TRegistry::Backend {
  public:
    bool Open(const QString& key, bool canCreate) {
        Close();
        auto store = LockedStore::Open();
        const auto all = store ? ParseIni(store->folder, store->text) : std::nullopt;
        if (!all) return false;
        const QString prefix = key + '/';
        const bool exists = std::any_of(all->begin(), all->end(), [&](const auto& entry) {
            return entry.first.startsWith(prefix);
        });
        // A key is in the file once it holds a value; a new one is written with its first value.
        if (!exists && !canCreate) return false;
        // Qt reads bytes that are not UTF-8 as U+FFFD or drops them; a text typed in by hand
        // keeps them. Only then is the file read a second time, to find the lines of the values.
        const bool allUtf8 = IsUtf8(store->text);
        std::optional<IniEntryLines> entryLines;
        for (const auto& [stored, value] : *all) {
            if (!stored.startsWith(prefix) || QStringView(stored).mid(prefix.size()).contains('/'))
                continue;
            TypedValue typed = Decode(value);
            if (!allUtf8 && typed.kind == TypedValue::Kind::String &&
                value.typeId() == QMetaType::QString) {
                if (!entryLines)
                    entryLines = FindEntryLines(store->folder, store->text, store->lines);
                if (const auto raw = HandTypedBytes(*store, entryLines, stored, value.toString()))
                    typed.text = *raw;
            }
            values_[stored.mid(prefix.size())] = typed;
        }
        key_ = key;
        open_ = true;
        return true;
    }

    void Close() {
        open_ = false;
        values_.clear();
    }

    std::optional<TypedValue> Lookup(const std::string& name) const {
        const auto stored = StoredName(name, values_);
        if (!stored) return std::nullopt;
        return values_.at(*stored);
    }

    // Writes the values up to the first whose name cannot be stored, then raises for that one.
    void Write(const std::vector<TRegistryValue>& values) {
        if (values.empty()) return;
        if (!open_) throw SetDataFailed(values.front().name);
        const auto unstorable = std::find_if(values.begin(), values.end(), [](const auto& value) {
            return !IsPlainName(value.name);
        });
        if (unstorable != values.begin()) Save({values.begin(), unstorable});
        if (unstorable != values.end()) throw SetDataFailed(unstorable->name);
    }

  private:
    // The stored name that matches `name`, exactly or else without regard to ASCII letter case.
    template <typename Value>
    std::optional<QString> StoredName(const std::string& name,
                                      const std::map<QString, Value>& stored) const {
        if (!open_ || !IsPlainName(name)) return std::nullopt;
        const QString wanted = QString::fromUtf8(name);
        if (stored.count(wanted) != 0) return wanted;
        for (const auto& [candidate, value] : stored)
            if (AsciiLower(candidate) == AsciiLower(wanted)) return candidate;
        return std::nullopt;
    }

    // One reading and one replacing of the file under the lock, so that what another copy saved
    // since the key was opened stays. Nothing is written unless all of it is; the error names the
    // first value, which is then the one that failed.
    void Save(const std::vector<TRegistryValue>& values) {
        auto store = LockedStore::Open();
        const auto entryLines =
            store ? FindEntryLines(store->folder, store->text, store->lines) : std::nullopt;
        if (!entryLines) throw SetDataFailed(values.front().name);
        std::map<QString, std::size_t> current;
        const QString prefix = key_ + '/';
        for (const auto& [key, line] : *entryLines)
            if (key.startsWith(prefix) && !QStringView(key).mid(prefix.size()).contains('/'))
                current[key.mid(prefix.size())] = line;
        IniValues changes;
        std::map<QString, TypedValue> written;
        for (const TRegistryValue& value : values) {
            const QString stored =
                StoredName(value.name, current).value_or(QString::fromUtf8(value.name));
            changes[prefix + stored] = Encoded(value);
            written[stored] = Decode(changes[prefix + stored]);
        }
        const auto text =
            IniWithChanges(store->folder, store->text, store->lines, *entryLines, changes);
        if (!text || !store->folder.ReplaceFile(*text)) throw SetDataFailed(values.front().name);
        for (auto& [stored, value] : written) values_[stored] = std::move(value);
    }

    bool open_ = false;
    QString key_;
    std::map<QString, TypedValue> values_;
};

TRegistry::TRegistry() : backend_(std::make_unique<Backend>()) {}
TRegistry::~TRegistry() = default;

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    return backend_->Open(GroupOf(root_, key), canCreate);
}

void TRegistry::CloseKey() { backend_->Close(); }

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
    backend_->Write({{name, value}});
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
    backend_->Write({{name, value}});
}

void TRegistry::WriteValues(const std::vector<TRegistryValue>& values) { backend_->Write(values); }

}  // namespace tarvelin
