#include "IniRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <chrono>

namespace tarvelin {

namespace {

const QString kIntegerPrefix = QStringLiteral("dword:");

// A save holds the file's lock for one reading and one replacing of a file of some kilobytes.
// QSettings waits for it without end; this program gives up after this long instead.
constexpr std::chrono::milliseconds kLockWait{10000};

ERegistryException SetDataFailed(const std::string& name) {
    return ERegistryException("Failed to set data for '" + name + "'");
}

ERegistryException InvalidDataType(const std::string& name) {
    return ERegistryException("Invalid data type for '" + name + "'");
}

QString GroupOf(TRootKey root, const std::string& key) {
    QString group = root == TRootKey::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    for (const QString& name : QString::fromUtf8(key).split('\\', Qt::SkipEmptyParts))
        group += '/' + name;
    return group;
}

// "/" and "\" would make a value name a path of keys.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos;
}

QString AsciiLower(QString text) {
    for (QChar& c : text)
        if (c >= 'A' && c <= 'Z') c = QChar(c.unicode() + ('a' - 'A'));
    return text;
}

// QSettings would wait for a pipe's writer, or for ever on a lock file that is no file.
bool IsPlainFileOrAbsent(const QString& path) {
    const QFileInfo info(path);
    return !info.exists() || info.isFile();
}

// The file as a store opened with full access: absent, or a plain file that may be read and
// written, and not marked read-only (which root could write all the same).
bool IsUsableFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return true;
    return info.isFile() && info.isReadable() && info.isWritable() &&
           info.permissions().testFlag(QFileDevice::WriteOwner);
}

// Waits as long as kLockWait for a copy that is saving to finish; the lock is then held until the
// result goes.
std::unique_ptr<QLockFile> WaitForSaves(const QString& file) {
    const QString name = file + ".lock";
    if (!IsPlainFileOrAbsent(name)) return nullptr;
    auto lock = std::make_unique<QLockFile>(name);
    if (!lock->tryLock(kLockWait)) return nullptr;
    return lock;
}

QVariant Encoded(const TRegistryValue& value) {
    if (const auto* text = std::get_if<std::string>(&value.data))
        return QByteArray(text->data(), static_cast<qsizetype>(text->size()));
    const auto number = static_cast<std::uint32_t>(std::get<std::int32_t>(value.data));
    return kIntegerPrefix + QString::number(number, 16).rightJustified(8, '0');
}

QString SettingsFile() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty() || QDir::isRelativePath(folder)) folder = QDir::homePath() + "/.config";
    return folder + "/Brantwick/Tarvelin.conf";
}

}  // namespace

std::string SettingsFileName() { return QFile::encodeName(SettingsFile()).toStdString(); }

struct IniRegistry::Value {
    enum class Kind { String, Integer, Other };
    Kind kind = Kind::Other;
    std::string text;
    std::int32_t number = 0;
};

IniRegistry::IniRegistry(TRootKey root) : root_(root) {}

IniRegistry::~IniRegistry() = default;

bool IniRegistry::OpenKey(const std::string& key, bool canCreate) {
    CloseKey();
    const QString file = SettingsFile();
    if (!IsUsableFile(file)) return false;
    // A key is in the file once it holds a value, so a missing file holds none.
    if (!QFileInfo::exists(file) && !canCreate) return false;
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) return false;
    const auto lock = WaitForSaves(file);
    if (!lock) return false;
    auto settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    if (settings->status() != QSettings::NoError || !settings->isWritable()) return false;
    const QString group = GroupOf(root_, key);
    settings->beginGroup(group);
    const bool exists = !settings->childKeys().isEmpty();
    settings->endGroup();
    if (!exists && !canCreate) return false;
    file_ = file;
    group_ = group;
    settings_ = std::move(settings);
    return true;
}

void IniRegistry::CloseKey() { settings_.reset(); }

// The name that `name` is stored under: itself, or else a spelling that differs only in the case
// of ASCII letters, as names are compared in the Windows registry.
std::optional<QString> IniRegistry::StoredName(const std::string& name) const {
    if (!settings_ || !IsPlainName(name)) return std::nullopt;
    const QString wanted = QString::fromUtf8(name);
    if (settings_->contains(group_ + '/' + wanted)) return wanted;
    settings_->beginGroup(group_);
    const QStringList stored = settings_->childKeys();
    settings_->endGroup();
    const auto found = std::find_if(stored.begin(), stored.end(), [&](const QString& candidate) {
        return AsciiLower(candidate) == AsciiLower(wanted);
    });
    if (found == stored.end()) return std::nullopt;
    return *found;
}

// Lists and Qt's other types are neither a string nor an integer.
std::optional<IniRegistry::Value> IniRegistry::Lookup(const std::string& name) const {
    const auto stored = StoredName(name);
    if (!stored) return std::nullopt;
    const QVariant value = settings_->value(group_ + '/' + *stored);
    if (value.typeId() == QMetaType::QByteArray)
        return Value{Value::Kind::String, value.toByteArray().toStdString(), 0};
    if (value.typeId() != QMetaType::QString) return Value{};
    const QString text = value.toString();
    if (text.startsWith(kIntegerPrefix, Qt::CaseInsensitive)) {
        const QStringView digits = QStringView(text).mid(kIntegerPrefix.size());
        bool ok = false;
        const std::uint32_t number = digits.toUInt(&ok, 16);
        if (ok && !digits.isEmpty() && digits.size() <= 8 && digits[0] != '+' && digits[0] != '-')
            return Value{Value::Kind::Integer, {}, static_cast<std::int32_t>(number)};
    }
    return Value{Value::Kind::String, text.toStdString(), 0};
}

bool IniRegistry::ValueExists(const std::string& name) const { return Lookup(name).has_value(); }

std::string IniRegistry::ReadString(const std::string& name) const {
    const auto value = Lookup(name);
    if (!value) return {};
    if (value->kind != Value::Kind::String) throw InvalidDataType(name);
    return value->text;
}

std::int32_t IniRegistry::ReadInteger(const std::string& name) const {
    const auto value = Lookup(name);
    if (!value) throw ERegistryException("Failed to get data for '" + name + "'");
    if (value->kind != Value::Kind::Integer) throw InvalidDataType(name);
    return value->number;
}

bool IniRegistry::ReadBool(const std::string& name) const { return ReadInteger(name) != 0; }

void IniRegistry::WriteString(const std::string& name, const std::string& value) {
    WriteValues({{name, value}});
}

void IniRegistry::WriteInteger(const std::string& name, std::int32_t value) {
    WriteValues({{name, value}});
}

void IniRegistry::WriteBool(const std::string& name, bool value) {
    WriteInteger(name, value ? 1 : 0);
}

// QSettings reads the file again under its lock before it replaces it, so that what another copy
// saved since the key was opened stays; the replacement is a new file renamed over the old one.
void IniRegistry::WriteValues(const std::vector<TRegistryValue>& values) {
    if (values.empty()) return;
    if (!settings_) throw SetDataFailed(values.front().name);
    const auto unstorable = std::find_if(
        values.begin(), values.end(), [](const auto& value) { return !IsPlainName(value.name); });
    if (unstorable != values.begin()) {
        const std::string& first = values.front().name;
        // The lock is let go at once: QSettings takes it again for the replacement.
        if (!IsUsableFile(file_) || !WaitForSaves(file_)) throw SetDataFailed(first);
        // A QSettings of its own, so that an error of an earlier save is not taken for one of
        // this save's, and a file garbled since the key was opened is not written over.
        QSettings writer(file_, QSettings::IniFormat);
        if (writer.status() != QSettings::NoError) throw SetDataFailed(first);
        for (auto value = values.begin(); value != unstorable; ++value)
            writer.setValue(
                group_ + '/' + StoredName(value->name).value_or(QString::fromUtf8(value->name)),
                Encoded(*value));
        writer.sync();
        if (writer.status() != QSettings::NoError) throw SetDataFailed(first);
    }
    if (unstorable != values.end()) throw SetDataFailed(unstorable->name);
}

std::unique_ptr<SettingsRegistry> CreateSystemRegistry(TRootKey root) {
    return std::make_unique<IniRegistry>(root);
}

}  // namespace tarvelin
