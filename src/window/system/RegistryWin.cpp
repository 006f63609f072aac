// The registry on Windows: the system's own, through the wide-character API.

// Registry.h declares constants named like the HKEY_ macros of <windows.h>, so it comes first.
// clang-format off
#include "Registry.h"
#include <windows.h>
// clang-format on

#include <vector>

#include "engine/io/WinStrings.h"

namespace tarvelin {

namespace {

HKEY SystemRoot(TRootKey root) {
    return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<std::uint32_t>(root)));
}

// The key path without the delimiters around it, as the system wants it.
std::wstring KeyPath(const std::string& key) {
    const auto first = key.find_first_not_of('\\');
    if (first == std::string::npos) return {};
    return Utf8ToWide(key.substr(first, key.find_last_not_of('\\') - first + 1));
}

ERegistryException InvalidDataType(const std::string& name) {
    return ERegistryException("Invalid data type for '" + name + "'");
}

ERegistryException SetDataFailed(const std::string& name) {
    return ERegistryException("Failed to set data for '" + name + "'");
}

ERegistryException GetDataFailed(const std::string& name) {
    return ERegistryException("Failed to get data for '" + name + "'");
}

}  // namespace

class TRegistry::Backend {
  public:
    ~Backend() { Close(); }

    void Close() {
        if (key != nullptr) ::RegCloseKey(key);
        key = nullptr;
    }

    // The value's type and size in bytes; false when it is absent or no key is open.
    bool Query(const std::string& name, DWORD& type, DWORD& size) const {
        if (key == nullptr) return false;
        return ::RegQueryValueExW(key, Utf8ToWide(name).c_str(), nullptr, &type, nullptr, &size) ==
               ERROR_SUCCESS;
    }

    void Set(const std::string& name, DWORD type, const void* data, DWORD size) {
        if (key == nullptr ||
            ::RegSetValueExW(key, Utf8ToWide(name).c_str(), 0, type, static_cast<const BYTE*>(data),
                             size) != ERROR_SUCCESS)
            throw SetDataFailed(name);
    }

    HKEY key = nullptr;
};

TRegistry::TRegistry() : backend_(std::make_unique<Backend>()) {}
TRegistry::~TRegistry() = default;

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    CloseKey();
    const std::wstring path = KeyPath(key);
    HKEY opened = nullptr;
    // Full access or nothing: a key that may only be read is not opened at all.
    const LONG result =
        canCreate
            ? ::RegCreateKeyExW(SystemRoot(root_), path.c_str(), 0, nullptr,
                                REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &opened, nullptr)
            : ::RegOpenKeyExW(SystemRoot(root_), path.c_str(), 0, KEY_ALL_ACCESS, &opened);
    if (result != ERROR_SUCCESS) return false;
    backend_->key = opened;
    return true;
}

void TRegistry::CloseKey() { backend_->Close(); }

bool TRegistry::ValueExists(const std::string& name) const {
    DWORD type = 0;
    DWORD size = 0;
    return backend_->Query(name, type, size);
}

std::string TRegistry::ReadString(const std::string& name) const {
    DWORD type = 0;
    DWORD size = 0;
    if (!backend_->Query(name, type, size)) return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ) throw InvalidDataType(name);
    // The value may change between the two calls; read until the buffer was big enough.
    std::vector<wchar_t> text;
    LONG result = ERROR_MORE_DATA;
    while (result == ERROR_MORE_DATA) {
        text.assign(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        result = ::RegQueryValueExW(backend_->key, Utf8ToWide(name).c_str(), nullptr, &type,
                                    reinterpret_cast<BYTE*>(text.data()), &size);
    }
    if (result != ERROR_SUCCESS) throw GetDataFailed(name);
    if (type != REG_SZ && type != REG_EXPAND_SZ) throw InvalidDataType(name);
    // Stored strings usually, but not always, end in a NUL of their own.
    std::wstring_view value(text.data(), size / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') value.remove_suffix(1);
    return WideToUtf8(value);
}

std::int32_t TRegistry::ReadInteger(const std::string& name) const {
    DWORD type = 0;
    DWORD size = 0;
    if (!backend_->Query(name, type, size)) throw GetDataFailed(name);
    if (type != REG_DWORD || size != sizeof(DWORD)) throw InvalidDataType(name);
    DWORD value = 0;
    size = sizeof value;
    if (::RegQueryValueExW(backend_->key, Utf8ToWide(name).c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
        throw GetDataFailed(name);
    if (type != REG_DWORD) throw InvalidDataType(name);
    return static_cast<std::int32_t>(value);
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    const std::wstring text = Utf8ToWide(value);
    backend_->Set(name, REG_SZ, text.c_str(),
                  static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
    const auto number = static_cast<DWORD>(value);
    backend_->Set(name, REG_DWORD, &number, sizeof number);
}

// The registry keeps each value on its own.
void TRegistry::WriteValues(const std::vector<TRegistryValue>& values) {
    WriteOneByOne(*this, values);
}

}  // namespace tarvelin
