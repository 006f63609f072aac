// Registry.h declares constants named like the HKEY_ macros of <windows.h>, so it comes first.
// clang-format off
#include "window/system/Registry.h"
#include "window/settings/RegistryValues.h"
#include "window/settings/SystemRegistry.h"
#include <windows.h>
#include <sddl.h>
// clang-format on

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "WinProcess.h"
#include "engine/io/WinStrings.h"

namespace tarvelin {
namespace {

const HKEY kMachine = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u));

std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ERegistryException& error) {
        return error.what();
    }
    return "no error";
}

// Each test has a key of its own beside the program's, so that parallel runs never meet, and
// removes it again (first giving back full access, where a test took it away).
class RegistryWin : public testing::Test {
  protected:
    RegistryWin() {
        static int counter = 0;
        key_ = std::string(kSettingsKey) + "-test-" + std::to_string(::GetCurrentProcessId()) +
               "-" + std::to_string(++counter);
    }
    ~RegistryWin() override {
        SetAccess(L"D:P(A;;KA;;;WD)");
        ::RegDeleteTreeW(kMachine, Utf8ToWide(key_).c_str());
    }

    std::unique_ptr<TRegistry> Open(bool canCreate = true) {
        auto registry = std::make_unique<TRegistry>();
        registry->SetRootKey(kSettingsRoot);
        opened_ = registry->OpenKey(key_, canCreate);
        return registry;
    }
    bool Opens(bool canCreate) {
        Open(canCreate);
        return opened_;
    }
    // Replaces the key's access list, given in the system's SDDL notation.
    bool SetAccess(const wchar_t* sddl) {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(kMachine, Utf8ToWide(key_).c_str(), 0, WRITE_DAC, &key) != 0)
            return false;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        const bool done = ::ConvertStringSecurityDescriptorToSecurityDescriptorW(
                              sddl, SDDL_REVISION_1, &descriptor, nullptr) &&
                          ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor) == 0;
        ::LocalFree(descriptor);
        ::RegCloseKey(key);
        return done;
    }
    DWORD SystemType(const std::string& name) {
        DWORD type = REG_NONE;
        ::RegGetValueW(kMachine, Utf8ToWide(key_).c_str(), Utf8ToWide(name).c_str(), RRF_RT_ANY,
                       &type, nullptr, nullptr);
        return type;
    }
    // Writes a value with the system's own reg.exe, as an administrator (or another program)
    // might have left it.
    void RegAdd(const std::string& name, const std::string& type, const std::string& data) {
        const auto result = wintest::RunProcess(
            "reg.exe", {"add", "HKLM\\" + key_, "/v", name, "/t", type, "/d", data, "/f"});
        ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    }

    std::string key_;
    bool opened_ = false;
};

TEST_F(RegistryWin, ValuesKeepTheirSystemTypesAndComeBack) {
    const std::string pattern = "C:\\\xE6\x97\xA5\xE6\x9C\xAC\\*.txt";
    {
        auto registry = Open();
        ASSERT_TRUE(opened_);
        EXPECT_FALSE(registry->ValueExists("fileSpec"));
        EXPECT_EQ(registry->ReadString("fileSpec"), "");
        EXPECT_EQ(ErrorOf([&] { registry->ReadInteger("convertFrom"); }),
                  "Failed to get data for 'convertFrom'");
        registry->WriteString("fileSpec", pattern);
        registry->WriteInteger("convertFrom", -5);
        registry->WriteBool("testMode", false);
    }
    EXPECT_EQ(SystemType("fileSpec"), DWORD{REG_SZ});
    EXPECT_EQ(SystemType("convertFrom"), DWORD{REG_DWORD});
    EXPECT_EQ(SystemType("testMode"), DWORD{REG_DWORD});
    auto registry = Open(false);
    ASSERT_TRUE(opened_);
    EXPECT_TRUE(registry->ValueExists("FILESPEC"));
    EXPECT_EQ(registry->ReadString("fileSpec"), pattern);
    EXPECT_EQ(registry->ReadInteger("convertFrom"), -5);
    EXPECT_FALSE(registry->ReadBool("testMode"));
}

TEST_F(RegistryWin, ValueOfTheWrongTypeRaisesAndTheSettingsFallBack) {
    Open();  // creates the key
    RegAdd("convertFrom", "REG_SZ", "three");
    RegAdd("fileSpec", "REG_DWORD", "7");
    RegAdd("convertTo", "REG_DWORD", std::to_string(1 ^ kStyleMask));
    auto registry = Open(false);
    EXPECT_EQ(ErrorOf([&] { registry->ReadInteger("convertFrom"); }),
              "Invalid data type for 'convertFrom'");
    EXPECT_EQ(ErrorOf([&] { registry->ReadString("fileSpec"); }),
              "Invalid data type for 'fileSpec'");
    // The window's settings code: a wrong type gives the default, the other values still read.
    SystemRegistry values(kSettingsRoot);
    ASSERT_TRUE(values.OpenKey(key_, false));
    EXPECT_EQ(GetInt(values, "convertFrom", 3), 3);
    EXPECT_EQ(GetString(values, "fileSpec", "C:\\*.*"), "C:\\*.*");
    EXPECT_EQ(GetInt(values, "convertTo", 2), 1);
}

TEST_F(RegistryWin, KeyWithoutFullAccessIsNotOpened) {
    Open();
    ASSERT_TRUE(SetAccess(L"D:P(A;;KR;;;WD)"));  // everyone may read it, nobody may change it
    EXPECT_FALSE(Opens(true));
    EXPECT_FALSE(Opens(false));
}

TEST_F(RegistryWin, MissingKeyIsCreatedOnlyWhenAskedTo) {
    EXPECT_FALSE(Opens(false));
    EXPECT_TRUE(Opens(true));
    EXPECT_TRUE(Opens(false));
}

}  // namespace
}  // namespace tarvelin
