#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/io/Exceptions.h"

namespace tarvelin {

// Raised by the settings stores (TRegistry, and the settings file where there is no registry): a
// value read as another type than it holds ("Invalid data type for '%s'"), a write that did not
// reach the store ("Failed to set data for '%s'"), an integer that is absent.
class ERegistryException : public Exception {
  public:
    using Exception::Exception;
};

// The roots of the key tree that the program uses, with the system's values. <windows.h> has
// macros of the same names as the constants below: they are set aside while these are declared,
// so that the header may come before or after it. Code that has both in view names the roots
// TRootKey::LocalMachine and TRootKey::CurrentUser.
enum class TRootKey : std::uint32_t {
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
};
#pragma push_macro("HKEY_CURRENT_USER")
#pragma push_macro("HKEY_LOCAL_MACHINE")
#undef HKEY_CURRENT_USER
#undef HKEY_LOCAL_MACHINE
inline constexpr TRootKey HKEY_CURRENT_USER = TRootKey::CurrentUser;
inline constexpr TRootKey HKEY_LOCAL_MACHINE = TRootKey::LocalMachine;
#pragma pop_macro("HKEY_LOCAL_MACHINE")
#pragma pop_macro("HKEY_CURRENT_USER")

// One value of a batch of writes: a string, or a 32-bit integer (WriteBool's 1 or 0).
struct TRegistryValue {
    std::string name;
    std::variant<std::string, std::int32_t> data;
};

#ifdef _WIN32
// The Windows registry: a tree of keys holding named, typed values (byte strings and 32-bit
// integers), kept from one start of the program to the next. One object works on one open key at
// a time; every write reaches the store before it returns. Other systems have no registry: the
// window keeps its settings in a file instead (window/settings/IniRegistry.h).
class TRegistry {
  public:
    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // Closes the open key, if any.
    void SetRootKey(TRootKey root);

    // Opens `key` (a path of names below the root, separated by "\") with full access, creating it
    // when `canCreate` is set and it does not exist. False when that is not possible; the object
    // then has no key open. Opening closes the key opened before.
    bool OpenKey(const std::string& key, bool canCreate);
    void CloseKey();

    // Value names are compared without regard to ASCII letter case, as the Windows registry does.
    bool ValueExists(const std::string& name) const;
    // An absent string reads as "". An absent integer, or a value of the other type, raises
    // ERegistryException.
    std::string ReadString(const std::string& name) const;
    std::int32_t ReadInteger(const std::string& name) const;
    // Any non-zero integer is true.
    bool ReadBool(const std::string& name) const;

    void WriteString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, std::int32_t value);
    // Stored as the integer 1 or 0.
    void WriteBool(const std::string& name, bool value);
    // The values in their order, as WriteString and WriteInteger would write them, but as one
    // change of the store where it takes one. Stops at the first value that cannot be written
    // and raises its "Failed to set data for '%s'": the values before it are written, the ones
    // after it are not.
    void WriteValues(const std::vector<TRegistryValue>& values);

    class Backend;

  private:
    TRootKey root_ = TRootKey::CurrentUser;
    std::unique_ptr<Backend> backend_;
};
#endif

// WriteValues for a store that keeps each value on its own: through `registry`'s WriteString
// and WriteInteger, one after the other.
template <typename Registry>
void WriteOneByOne(Registry& registry, const std::vector<TRegistryValue>& values) {
    for (const TRegistryValue& value : values) {
        if (const auto* text = std::get_if<std::string>(&value.data))
            registry.WriteString(value.name, *text);
        else
            registry.WriteInteger(value.name, std::get<std::int32_t>(value.data));
    }
}

}  // namespace tarvelin
