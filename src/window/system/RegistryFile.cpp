// The registry on systems that have none: one REGEDIT4 text file per user (RegistryFileFormat.h).

#include "RegistryFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "Registry.h"
#include "RegistryFileFormat.h"
#include "engine/io/MemoryStream.h"
#include "engine/io/SafeFile.h"

namespace tarvelin {

namespace {

// Far beyond any store this program writes; a bigger file is not read into memory at all.
constexpr off_t kLargestStoreFile = 16 * 1024 * 1024;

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

// Two copies of the program may save at the same moment; each reads the file, changes one value
// and writes it back, and the lock keeps one from undoing the other's change. The wait is
// bounded so that a stuck holder cannot stop this copy too; the change then goes ahead unlocked.
class FolderLock {
  public:
    explicit FolderLock(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        for (int attempt = 0; fd_ >= 0 && attempt < 200; ++attempt) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
            ::usleep(10000);
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
    int fd_;
};

// A missing file is an empty store. None when the file exists but cannot be read (or is no plain
// file): writing over it would throw away whatever it holds.
std::optional<TRegFileDocument> LoadStore(const std::string& file) {
    struct stat st;
    if (::stat(file.c_str(), &st) != 0)
        return errno == ENOENT ? std::optional(TRegFileDocument()) : std::nullopt;
    if (!S_ISREG(st.st_mode) || st.st_size > kLargestStoreFile) return std::nullopt;
    TMemoryStream bytes;
    try {
        ReadWholeFile(file, bytes);
    } catch (const Exception&) {
        return std::nullopt;
    }
    return TRegFileDocument::Parse(bytes.View());
}

// What a save needs: a folder it may rename in, and a target that is a single, writable file. The
// mode bits count on their own, as WriteFileSafely checks them, since root passes access().
bool CanSave(const std::string& file) {
    if (::access(FolderOf(file).c_str(), W_OK | X_OK) != 0) return false;
    struct stat st;
    if (::stat(file.c_str(), &st) != 0) return errno == ENOENT;
    return (st.st_mode & 0222) != 0 && st.st_nlink == 1 && ::access(file.c_str(), W_OK) == 0;
}

void SaveStore(const std::string& file, const TRegFileDocument& document) {
    const std::string text = document.Text();
    WriteFileSafely(file, text.data(), text.size());
}

const char* RootName(TRootKey root) {
    switch (root) {
        case TRootKey::ClassesRoot:
            return "HKEY_CLASSES_ROOT";
        case TRootKey::CurrentUser:
            return "HKEY_CURRENT_USER";
        case TRootKey::LocalMachine:
            return "HKEY_LOCAL_MACHINE";
        case TRootKey::Users:
            return "HKEY_USERS";
    }
    return "HKEY_CURRENT_USER";
}

std::string FullKeyPath(TRootKey root, const std::string& key) {
    const auto first = key.find_first_not_of('\\');
    if (first == std::string::npos) return RootName(root);
    return std::string(RootName(root)) + "\\" +
           key.substr(first, key.find_last_not_of('\\') - first + 1);
}

bool HoldsLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

ERegistryException SetDataFailed(const std::string& name) {
    return ERegistryException("Failed to set data for '" + name + "'");
}

ERegistryException InvalidDataType(const std::string& name) {
    return ERegistryException("Invalid data type for '" + name + "'");
}

}  // namespace

std::string RegistryStoreFileName() {
    std::string base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        base = config;
    } else {
        const std::string home = HomeFolder();
        if (home.empty()) return {};
        base = home + "/.config";
    }
    return base + "/Brantwick/Tarvelin.reg";
}

class TRegistry::Backend {
  public:
    std::optional<TRegFileValue> Lookup(const std::string& name) const {
        if (!open) return std::nullopt;
        return document.Find(key, name);
    }

    void Write(const std::string& name, const TRegFileValue& value) {
        if (!open || HoldsLineBreak(name)) throw SetDataFailed(name);
        FolderLock lock(FolderOf(file));
        // Read again, so that what another copy saved since the key was opened stays.
        auto current = LoadStore(file);
        if (!current) throw SetDataFailed(name);
        current->Set(key, name, value);
        try {
            SaveStore(file, *current);
        } catch (const Exception&) {
            throw SetDataFailed(name);
        }
        document = std::move(*current);
    }

    bool open = false;
    std::string file;
    std::string key;  // root included
    TRegFileDocument document;
};

TRegistry::TRegistry() : backend_(std::make_unique<Backend>()) {}
TRegistry::~TRegistry() = default;

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    CloseKey();
    if (HoldsLineBreak(key)) return false;
    const std::string file = RegistryStoreFileName();
    if (file.empty() || !MakeFolders(FolderOf(file))) return false;

    FolderLock lock(FolderOf(file));
    auto document = LoadStore(file);
    // Full access or none: a store that cannot be saved is not opened for reading either.
    if (!document || !CanSave(file)) return false;
    const std::string path = FullKeyPath(root_, key);
    if (!document->HasKey(path)) {
        if (!canCreate) return false;
        document->AddKey(path);
        try {
            SaveStore(file, *document);
        } catch (const Exception&) {
            return false;
        }
    }
    backend_->open = true;
    backend_->file = file;
    backend_->key = path;
    backend_->document = std::move(*document);
    return true;
}

void TRegistry::CloseKey() {
    backend_->open = false;
    backend_->document = TRegFileDocument();
}

bool TRegistry::HasOpenKey() const { return backend_->open; }

bool TRegistry::ValueExists(const std::string& name) const {
    return backend_->Lookup(name).has_value();
}

std::string TRegistry::ReadString(const std::string& name) const {
    const auto value = backend_->Lookup(name);
    if (!value) return {};
    if (value->kind != TRegFileValue::Kind::String) throw InvalidDataType(name);
    return value->text;
}

std::int32_t TRegistry::ReadInteger(const std::string& name) const {
    const auto value = backend_->Lookup(name);
    if (!value) throw ERegistryException("Failed to get data for '" + name + "'");
    if (value->kind != TRegFileValue::Kind::Integer) throw InvalidDataType(name);
    return static_cast<std::int32_t>(value->number);
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    backend_->Write(name, {TRegFileValue::Kind::String, value, 0});
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
    backend_->Write(name, {TRegFileValue::Kind::Integer, {}, static_cast<std::uint32_t>(value)});
}

}  // namespace tarvelin
