#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <sddl.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Exceptions.h"
#include "FileLoops.h"
#include "FileOps.h"
#include "PendingFiles.h"
#include "SafeFile.h"
#include "WinStrings.h"

namespace tarvelin {

namespace {

constexpr const char* kSeveralLinks = "it has several hard links, which replacing it would break";
constexpr const char* kEnding = "the program is being ended";
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::wstring FolderOf(const std::wstring& path) {
    const auto delimiter = path.find_last_of(L"\\/");
    return delimiter == std::wstring::npos ? L"." : path.substr(0, delimiter);
}

std::wstring NameOf(const std::wstring& path) {
    const auto delimiter = path.find_last_of(L"\\/");
    return delimiter == std::wstring::npos ? path : path.substr(delimiter + 1);
}

// What tells one file from another and a changed file from an unchanged one.
struct Identity {
    DWORD volume = 0;
    std::uint64_t index = 0;
    std::uint64_t size = 0;
    FILETIME written{};
    LARGE_INTEGER changed{};
    FILETIME created{};  // not compared: kept for the file that replaces it

    bool operator==(const Identity& other) const {
        return volume == other.volume && index == other.index && size == other.size &&
               ::CompareFileTime(&written, &other.written) == 0 &&
               changed.QuadPart == other.changed.QuadPart;
    }
};

bool IdentityOf(HANDLE handle, Identity& identity, DWORD* links = nullptr) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info)) return false;
    identity.volume = info.dwVolumeSerialNumber;
    identity.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    identity.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    identity.written = info.ftLastWriteTime;
    identity.created = info.ftCreationTime;
    FILE_BASIC_INFO basic;
    if (::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
        identity.changed = basic.ChangeTime;
    if (links != nullptr) *links = info.nNumberOfLinks;
    return true;
}

// The identity of whatever now has the name, without following a link there. False when
// nothing has it.
bool IdentityAt(const std::wstring& path, Identity& identity) {
    const HANDLE handle = ::CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    HandleCloser closer(handle);
    return IdentityOf(handle, identity);
}

// The name of the file an open handle finally refers to, after every link and junction on the
// way. Under Wine this is also where a Unix link leads, which no attribute shows.
std::wstring FinalPathOf(HANDLE handle, const std::wstring& fallback) {
    std::wstring final(MAX_PATH, L'\0');
    DWORD n = ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n >= final.size()) {
        final.resize(n);
        n = ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    if (n == 0 || n >= final.size()) return fallback;
    final.resize(n);
    return final;
}

// Refuses a file that replacing would harm because of its kind.
void CheckKind(const std::string& path, DWORD attributes) {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        throw EFCreateError(path, "not a regular file");
    if (attributes & FILE_ATTRIBUTE_READONLY) throw EFCreateError(path, "read-only");
}

// Refuses a file that another program holds open or that this one may not write. The probe asks
// for write access with no sharing, the same the replacement itself needs.
void Probe(const std::string& path, const std::wstring& target) {
    const HANDLE handle = ::CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw EFCreateError(path, SystemErrorText(::GetLastError()));
    HandleCloser closer(handle);
    if (::GetFileType(handle) != FILE_TYPE_DISK) throw EFCreateError(path, "not a regular file");
    Identity ignored;
    DWORD links = 1;
    if (IdentityOf(handle, ignored, &links) && links > 1) throw EFCreateError(path, kSeveralLinks);
}

void CheckReplaceable(const std::string& path, const std::wstring& target, DWORD attributes) {
    CheckKind(path, attributes);
    Probe(path, target);
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// "NAME.tarvelin-UNIQUE.tmp", with NAME cut so that the whole still fits the 255 characters of
// a name: a target whose name is near that limit can be replaced too.
std::wstring TemporaryName(std::wstring name, const std::wstring& unique) {
    const std::wstring suffix = L".tarvelin-" + unique + L".tmp";
    if (name.size() + suffix.size() > 255) {
        name.resize(255 - suffix.size());
        if (!name.empty() && name.back() >= 0xD800 && name.back() <= 0xDBFF) name.pop_back();
    }
    return name + suffix;
}

bool UnderWine() {
    static const bool wine =
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

// Under Wine an access list stands for a Unix mode, and neither way is exact: a file's list
// shows its owner's bits and everyone's, never the group's (nor execute apart from read), and a
// list given to a new file makes its owner's entry the group's too (0600 became 0750). So the
// new file gets an entry for everyone alone, with the read and write the source grants everyone:
// it is made with those bits for all (0444 or none), and its attributes being set then gives its
// owner read and write, and write where the umask lets it to those who may read (0644 or 0600
// again, as a file made under that umask would be).
std::vector<BYTE> WineAccessListFrom(const ACL* source) {
    BYTE world[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof world;
    ::CreateWellKnownSid(WinWorldSid, nullptr, world, &size);
    DWORD granted = 0;
    for (DWORD i = 0; source != nullptr && i < source->AceCount; ++i) {
        void* entry = nullptr;
        if (!::GetAce(const_cast<ACL*>(source), i, &entry)) continue;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        if (::EqualSid(const_cast<DWORD*>(&allowed->SidStart), world))
            granted |= allowed->Mask & (FILE_READ_DATA | FILE_WRITE_DATA);
    }
    std::wstring list = L"D:P";
    if (granted != 0)
        list += std::wstring(L"(A;;") + ((granted & FILE_READ_DATA) ? L"FR" : L"") +
                ((granted & FILE_WRITE_DATA) ? L"FW" : L"") + L";;;WD)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ULONG length = 0;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(list.c_str(), SDDL_REVISION_1,
                                                                &descriptor, &length))
        return {};
    const auto* bytes = static_cast<const BYTE*>(descriptor);
    std::vector<BYTE> copy(bytes, bytes + length);
    ::LocalFree(descriptor);
    return copy;
}

// The access list of an open file, as a self-relative descriptor that a new file can be given;
// empty where the file system keeps none.
std::vector<BYTE> AccessListOf(HANDLE handle) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL list = nullptr;
    if (::GetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                          &list, nullptr, &descriptor) != ERROR_SUCCESS)
        return {};
    if (UnderWine()) {
        std::vector<BYTE> wine = WineAccessListFrom(list);
        ::LocalFree(descriptor);
        return wine;
    }
    const auto* bytes = static_cast<const BYTE*>(descriptor);
    std::vector<BYTE> copy(bytes, bytes + ::GetSecurityDescriptorLength(descriptor));
    ::LocalFree(descriptor);
    // Exactly the source's entries: none added from the folder while the output is written.
    ::SetSecurityDescriptorControl(copy.data(), SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    return copy;
}

// Whether the file at `path` is reached through a link to another place. Under Wine a Unix
// link is no reparse point: only its final path tells it from the file it leads to.
bool LeadsElsewhere(const std::wstring& path) {
    const auto finalOf = [](const std::wstring& name) {
        const HANDLE handle =
            ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return std::wstring();
        HandleCloser closer(handle);
        return FinalPathOf(handle, L"");
    };
    const std::wstring reached = finalOf(path);
    const std::wstring folder = finalOf(FolderOf(path));
    if (reached.empty() || folder.empty()) return false;
    const std::wstring own = folder + L"\\" + NameOf(path);
    return ::CompareStringOrdinal(reached.c_str(), -1, own.c_str(), -1, TRUE) != CSTR_EQUAL;
}

// Marks the file to be deleted by the system when its last handle closes, or unmarks it: a
// process that dies while it writes then leaves nothing behind.
bool DeleteOnClose(HANDLE handle, bool remove) {
    FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(remove ? TRUE : FALSE)};
    return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                        sizeof disposition) != 0;
}

// The reason a source could not be opened, as a user knows it from the other system too: the
// system refuses a folder as a file it may not open, and finds a name with a wildcard (a pattern
// that matched nothing, as the command prompt hands it over) invalid, where no file can have it.
[[noreturn]] void FailToOpen(const std::string& path, const std::wstring& entry, DWORD error) {
    if (error == ERROR_ACCESS_DENIED) {
        const DWORD attributes = ::GetFileAttributesW(entry.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            throw EFOpenError(path, "not a regular file");
    }
    if (error == ERROR_INVALID_NAME && NameOf(entry).find_first_of(L"*?") != std::wstring::npos)
        error = ERROR_FILE_NOT_FOUND;
    throw EFOpenError(path, SystemErrorText(error));
}

void Step(FileStep step) {
    if (const auto& hook = ActiveFileOps().step) hook(step);
}

}  // namespace

struct TSourceFile::Impl {
    std::string path;
    std::wstring entry;   // the path as given, made absolute
    std::wstring target;  // the file it finally names
    Identity identity;
    std::vector<BYTE> accessList;
    int fd = -1;  // open until it has been read
    std::atomic<bool> readingStarted{false};

    ~Impl() {
        if (fd >= 0) ::_close(fd);
    }
};

namespace {

// A walked file must lie where the walk found it: below the folder walked, which its path must
// still lead to, at the very names the walk found. A link or junction on the way, or at the file's
// own name, shows in the final path of the file that was opened.
void RefuseUnlessWhereWalked(const SourcePath& source, const std::wstring& final) {
    const WalkedFolder& walked = *source.walked;
    const HANDLE handle =
        ::CreateFileW(SystemPath(source.path.substr(0, walked.below)).c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw EFOpenError(source.path, SystemErrorText(::GetLastError()));
    HandleCloser closer(handle);
    Identity folder;
    if (!IdentityOf(handle, folder) || folder.volume != walked.device ||
        folder.index != walked.folder)
        throw EFOpenError(source.path, kChangedWhileConverted);
    std::wstring expected = FinalPathOf(handle, L"");
    if (!expected.empty() && expected.back() != L'\\') expected += L'\\';
    for (const wchar_t c : Utf8ToWide(source.path.substr(walked.below)))
        expected += c == L'/' ? L'\\' : c;
    if (::CompareStringOrdinal(final.c_str(), -1, expected.c_str(), -1, TRUE) != CSTR_EQUAL)
        throw EFOpenError(source.path, SystemErrorText(ERROR_CANT_RESOLVE_FILENAME));
}

}  // namespace

TSourceFile::TSourceFile(const SourcePath& source, TFolderCache*)
    : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    const std::string& path = source.path;
    s.path = path;
    s.entry = SystemPath(path);
    // No sharing: while another program has the file open, it is not ours to convert.
    const HANDLE handle = ::CreateFileW(s.entry.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) FailToOpen(path, s.entry, ::GetLastError());
    s.fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (s.fd < 0) {
        ::CloseHandle(handle);
        throw EFOpenError(path, "no descriptor left");
    }
    // A device (CON, NUL, a serial port) or a pipe could block or never end.
    if (::GetFileType(handle) != FILE_TYPE_DISK) throw EFOpenError(path, "not a regular file");
    if (!IdentityOf(handle, s.identity)) throw EFOpenError(path, SystemErrorText(::GetLastError()));
    s.target = FinalPathOf(handle, s.entry);
    if (source.walked) RefuseUnlessWhereWalked(source, s.target);
    s.accessList = AccessListOf(handle);
}

TSourceFile::TSourceFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Only the final name is looked at: a batch on Windows puts each output in place before it
// opens the next file.
// Each file's folder is looked up with its path; nothing to keep.
struct TFolderCache::Impl {};
TFolderCache::TFolderCache() = default;
TFolderCache::~TFolderCache() = default;

std::optional<TSourceFile> TSourceFile::OpenUnlessBusy(const SourcePath& path, const BusyName& busy,
                                                       TFolderCache*) {
    TSourceFile source(path);
    if (busy && busy(NameInFolder{0, 0, WideToUtf8(source.impl_->target)})) return std::nullopt;
    return source;
}

std::size_t NameInFolderHash::operator()(const NameInFolder& entry) const {
    return std::hash<std::string>()(entry.name);
}

TSourceFile::~TSourceFile() = default;
TSourceFile::TSourceFile(TSourceFile&&) noexcept = default;
TSourceFile& TSourceFile::operator=(TSourceFile&&) noexcept = default;

const std::string& TSourceFile::Path() const { return impl_->path; }

std::uint64_t TSourceFile::Size() const { return impl_->identity.size; }

NameInFolder TSourceFile::ReplacedName(const std::string& suffix) const {
    return {0, 0, WideToUtf8(impl_->target) + suffix};
}

NameInFolder TSourceFile::NameBeside(const std::string& suffix) const {
    return {0, 0, WideToUtf8(impl_->entry) + suffix};
}

FileTime TSourceFile::Modified() const {
    const FILETIME& written = impl_->identity.written;
    return {(std::uint64_t{written.dwHighDateTime} << 32) | written.dwLowDateTime};
}

std::size_t TSourceFile::ReadAt(std::uint64_t offset, char* into, std::size_t size) const {
    if (!impl_->readingStarted.exchange(true)) Step(FileStep::SourceOpened);
    return ReadAtOffset(impl_->fd, offset, into, size, impl_->identity.size);
}

void TSourceFile::FinishReading() {
    Impl& s = *impl_;
    if (s.fd < 0) return;
    // Nobody opens it while it is open with no sharing, but under Wine a program of the host
    // system may still write to it, and pieces read meanwhile would be a torn mix.
    Identity now;
    const bool same = IdentityOf(HandleOf(s.fd), now) && now == s.identity;
    // Closed as soon as it has been read: the replacement needs it closed.
    ::_close(s.fd);
    s.fd = -1;
    if (!same) throw EReadError(kChangedWhileConverted);
}

struct TSafeOutput::Impl {
    std::string path;
    std::wstring target;
    bool replacing = false;
    Identity identity;                         // what the target must still be, when replacing
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;  // what the output gets once complete
    // While it fills, the output is open to the source's readers and writers only, who could
    // read and change its content in the source anyway.
    std::vector<BYTE> accessList;
    bool deleteOnClose = false;
    // The probe of a target that was still open for reading when the output was made, left until
    // the output is complete: the source's own handle, which shares nothing, would fail it.
    bool probeWhenComplete = false;

    std::wstring temporary;  // exists while not empty
    int fd = -1;
    PendingFile pending;
    std::optional<FileTime> modified;
    // The creation time of the file it replaces, which the name keeps, as Windows' own
    // replacement keeps it.
    std::optional<FILETIME> created;
    bool completed = false;
    std::wstring backup;  // replacing with a backup: the name the old file keeps

    ~Impl() {
        if (fd >= 0) ::_close(fd);
        if (!temporary.empty() && pending.BeginChange(-1, temporary.c_str())) {
            ::DeleteFileW(temporary.c_str());
            pending.EndChange(false);
        }
    }

    void Create();
    void KeepOldFile() const;
    [[noreturn]] void Changed() const { throw EFCreateError(path, kChangedWhileConverted); }
};

// The output's first home: a new, hidden file beside the target that nobody else can open to
// read or write while it fills. Deleting it is shared, so that RemovePendingTemporaryFiles can
// remove it while it is open.
void TSafeOutput::Impl::Create() {
    const std::wstring folder = FolderOf(target) + L"\\";
    static LONG counter = 0;
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto unique = (std::uint64_t{::GetCurrentProcessId()} << 32) ^ ::GetTickCount() ^
                            static_cast<std::uint64_t>(::InterlockedIncrement(&counter));
        temporary = folder + TemporaryName(NameOf(target), std::to_wstring(unique));
        if (!pending.BeginChange(-1, temporary.c_str())) {
            temporary.clear();
            throw EFCreateError(path, kEnding);
        }
        SECURITY_ATTRIBUTES security{sizeof security, nullptr, FALSE};
        if (!accessList.empty()) security.lpSecurityDescriptor = accessList.data();
        const HANDLE handle =
            ::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, &security,
                          CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        error = ::GetLastError();
        pending.EndChange(handle != INVALID_HANDLE_VALUE);
        if (handle != INVALID_HANDLE_VALUE) {
            // Under Wine the file is made without its owner's write bit (see WineAccessListFrom),
            // and a file without it cannot be marked for deletion: setting its attributes gives
            // the bit now.
            if (UnderWine()) {
                FILE_BASIC_INFO basic{};
                basic.FileAttributes = FILE_ATTRIBUTE_HIDDEN;
                ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
            }
            deleteOnClose = DeleteOnClose(handle, true);
            fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
            if (fd < 0) {
                ::CloseHandle(handle);
                throw EFCreateError(path, "no descriptor left");
            }
            return;
        }
        temporary.clear();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    throw EFCreateError(path, SystemErrorText(error));
}

TSafeOutput TSafeOutput::Replacing(const TSourceFile& source) {
    const TSourceFile::Impl& s = *source.impl_;
    auto o = std::make_unique<Impl>();
    o->path = s.path;
    o->target = s.target;
    o->replacing = true;
    o->identity = s.identity;
    o->accessList = s.accessList;
    const DWORD attributes = ::GetFileAttributesW(s.target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        throw EFCreateError(s.path, SystemErrorText(::GetLastError()));
    if (s.fd >= 0) {
        CheckKind(s.path, attributes);
        Identity ignored;
        DWORD links = 1;
        if (IdentityOf(HandleOf(s.fd), ignored, &links) && links > 1)
            throw EFCreateError(s.path, kSeveralLinks);
        o->probeWhenComplete = true;
    } else {
        CheckReplaceable(s.path, s.target, attributes);
    }
    // The rename that puts the output in place keeps nothing of the file it replaces: the
    // output gets its marks, access list and creation time first.
    o->attributes =
        (attributes & kKeptAttributes) != 0 ? attributes & kKeptAttributes : FILE_ATTRIBUTE_NORMAL;
    o->created = s.identity.created;
    o->Create();
    return TSafeOutput(std::move(o));
}

TSafeOutput TSafeOutput::Beside(const TSourceFile& source, const std::string& suffix) {
    const TSourceFile::Impl& s = *source.impl_;
    auto o = std::make_unique<Impl>();
    o->path = s.path + suffix;
    o->target = s.entry + Utf8ToWide(suffix);
    const DWORD attributes = ::GetFileAttributesW(o->target.c_str());
    // A link to a file is replaced as a name, whatever the file it leads to is; anything else
    // there must be a file we may replace.
    const bool fileLink =
        attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || LeadsElsewhere(o->target));
    if (attributes != INVALID_FILE_ATTRIBUTES && !fileLink)
        CheckReplaceable(o->path, o->target, attributes);
    o->accessList = s.accessList;
    o->Create();
    return TSafeOutput(std::move(o));
}

TSafeOutput TSafeOutput::At(const std::string& path) {
    auto o = std::make_unique<Impl>();
    o->path = path;
    o->target = SystemPath(path);
    // A link names the file to replace, so that the link stays a link.
    const HANDLE handle =
        ::CreateFileW(o->target.c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        HandleCloser closer(handle);
        o->target = FinalPathOf(handle, o->target);
        o->replacing = IdentityOf(handle, o->identity);
        if (o->replacing) o->created = o->identity.created;
        closer.Close();
        const DWORD attributes = ::GetFileAttributesW(o->target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            CheckReplaceable(path, o->target, attributes);
            if (attributes & kKeptAttributes) o->attributes = attributes & kKeptAttributes;
        }
    }
    o->Create();
    return TSafeOutput(std::move(o));
}

TSafeOutput::TSafeOutput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TSafeOutput::~TSafeOutput() = default;
TSafeOutput::TSafeOutput(TSafeOutput&&) noexcept = default;
TSafeOutput& TSafeOutput::operator=(TSafeOutput&&) noexcept = default;

const std::string& TSafeOutput::Path() const { return impl_->path; }

void TSafeOutput::KeepModificationTime(const FileTime& modified) { impl_->modified = modified; }

void TSafeOutput::KeepBackup(const std::string& suffix) {
    Impl& o = *impl_;
    if (!o.replacing) throw EArgumentError("Only a replacement keeps a backup");
    o.backup = o.target + Utf8ToWide(suffix);
    const DWORD there = ::GetFileAttributesW(o.backup.c_str());
    if (there != INVALID_FILE_ATTRIBUTES && (there & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        (there & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        throw EFCreateError(o.path + suffix, "not a regular file");
}

// The name never goes missing: a second link to the old file (or, where the file system has
// none, a copy) is made under a hidden name and moved to the backup's name, replacing what is
// there as a name, before the new content takes the file's.
void TSafeOutput::Impl::KeepOldFile() const {
    const std::wstring hidden =
        FolderOf(target) + L"\\" +
        TemporaryName(NameOf(backup), std::to_wstring(::GetCurrentProcessId()) + L"-backup");
    ::DeleteFileW(hidden.c_str());
    if (!::CreateHardLinkW(hidden.c_str(), target.c_str(), nullptr) &&
        !::CopyFileW(target.c_str(), hidden.c_str(), TRUE))
        throw EFCreateError(path + WideToUtf8(backup.substr(target.size())), LastSystemError());
    if (!::MoveFileExW(hidden.c_str(), backup.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const std::string reason = LastSystemError();
        ::DeleteFileW(hidden.c_str());
        throw EFCreateError(path + WideToUtf8(backup.substr(target.size())), reason);
    }
}

void TSafeOutput::Write(const char* data, std::size_t size) { WriteAll(impl_->fd, data, size); }

NameInFolder TSafeOutput::Target() const { return {0, 0, WideToUtf8(impl_->target)}; }

void TSafeOutput::Complete() {
    Impl& o = *impl_;
    if (o.completed) return;
    if (o.probeWhenComplete) Probe(o.path, o.target);
    o.completed = true;
    // After the last write, which would set the time again, and on the file's own handle.
    const HANDLE handle = HandleOf(o.fd);
    if (o.modified) {
        const FILETIME time{static_cast<DWORD>(o.modified->ticks),
                            static_cast<DWORD>(o.modified->ticks >> 32)};
        if (!::SetFileTime(handle, nullptr, nullptr, &time))
            throw EFCreateError(o.path, "cannot keep the modification time: " + LastSystemError());
    }
    // As Windows' own replacement does, without failing where the file system keeps none.
    if (o.created) ::SetFileTime(handle, &*o.created, nullptr, nullptr);
}

void TSafeOutput::Commit() {
    Impl& o = *impl_;
    const FileOps& ops = ActiveFileOps();
    Complete();
    if (ops.sync(o.fd) != 0) throw EWriteError(LastSystemError());
    // Kept from here on: it is complete, and only its name is still to change.
    if (o.deleteOnClose && !DeleteOnClose(reinterpret_cast<HANDLE>(::_get_osfhandle(o.fd)), false))
        throw EWriteError(LastSystemError());
    Step(FileStep::OutputComplete);
    const int fd = o.fd;
    o.fd = -1;
    if (ops.close(fd) != 0) throw EWriteError(LastSystemError());
    // No longer hidden, now that it is complete.
    ::SetFileAttributesW(o.temporary.c_str(), o.attributes);

    if (!o.pending.BeginChange(-1, o.temporary.c_str())) throw EFCreateError(o.path, kEnding);
    struct EndChange {
        PendingFile& pending;
        const std::wstring& name;
        ~EndChange() { pending.EndChange(!name.empty()); }
    } end{o.pending, o.temporary};
    const std::string from = WideToUtf8(o.temporary);
    const std::string to = WideToUtf8(o.target);
    if (o.replacing) {
        // What has the name must still be the very file that was read, unchanged. Windows has
        // no way to swap two names; the rename follows the check at once.
        Identity now;
        if (!IdentityAt(o.target, now) || !(now == o.identity)) o.Changed();
        if (!o.backup.empty()) o.KeepOldFile();
    }
    Step(FileStep::OutputChecked);
    // A rename over the name: at every moment the name holds the old file or the new one.
    // (ReplaceFileW, under Wine at least, removes the old one first: another program looking
    // then finds none.)
    if (ops.rename(-1, from.c_str(), to.c_str(), false) != 0)
        throw EFCreateError(o.path, LastSystemError());
    o.temporary.clear();
}

}  // namespace tarvelin
