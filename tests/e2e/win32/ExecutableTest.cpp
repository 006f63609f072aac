// What the Windows programs carry besides their code: the large-address-aware flag, which gives
// a 32-bit conversion 4 GiB of address space on a 64-bit system, and the window program's icon,
// manifest and version.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/io/WinStrings.h"

namespace tarvelin {
namespace {

// The file header's characteristics of the program at `path`.
WORD Characteristics(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> head(4096);
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(head.data());
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(head.data() + dos->e_lfanew);
    EXPECT_EQ(nt->Signature, DWORD{IMAGE_NT_SIGNATURE}) << path;
    return nt->FileHeader.Characteristics;
}

TEST(Executables, BothProgramsAreLargeAddressAware) {
    for (const std::string path : {TARVELIN_CLI_PATH, TARVELIN_WINDOW_PATH}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(Characteristics(path) & IMAGE_FILE_LARGE_ADDRESS_AWARE);
    }
}

TEST(Executables, WindowProgramCarriesItsIconManifestAndVersion) {
    const HMODULE program = ::LoadLibraryExW(Utf8ToWide(TARVELIN_WINDOW_PATH).c_str(), nullptr,
                                             LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    EXPECT_NE(::FindResourceW(program, MAKEINTRESOURCEW(1), RT_GROUP_ICON), nullptr);
    EXPECT_NE(::FindResourceW(program, MAKEINTRESOURCEW(1), RT_MANIFEST), nullptr);
    ::FreeLibrary(program);

    DWORD ignored = 0;
    const std::wstring path = Utf8ToWide(TARVELIN_WINDOW_PATH);
    std::vector<char> version(::GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(version.empty());
    ASSERT_TRUE(
        ::GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(version.size()), version.data()));
    wchar_t* product = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(version.data(), L"\\StringFileInfo\\040904B0\\ProductName",
                                 reinterpret_cast<void**>(&product), &length));
    EXPECT_EQ(std::wstring(product), L"Tarvelin");
}

}  // namespace
}  // namespace tarvelin
