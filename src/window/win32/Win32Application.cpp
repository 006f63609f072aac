#include "Win32Application.h"

#include "Win32EventGuard.h"
#include "Win32MainWindow.h"
#include "engine/io/WinStrings.h"

namespace tarvelin {

namespace {

// Looked up at run time: RtlGetVersion tells the true version whatever the manifest declares,
// and only Wine has wine_get_version.
template <typename Function>
Function SystemFunction(const char* name) {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return nullptr;
    // Through a function type that any other may be cast from without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(ntdll, name)));
}

}  // namespace

std::string Win32Application::Title() const { return kApplicationTitle; }

std::string Win32Application::ToolkitDescription() const {
    std::string text = "the Win32 API";
    using GetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    if (const auto getVersion = SystemFunction<GetVersion>("RtlGetVersion")) {
        OSVERSIONINFOW version{};
        version.dwOSVersionInfoSize = sizeof version;
        if (getVersion(&version) == 0)
            text += " on Windows " + std::to_string(version.dwMajorVersion) + "." +
                    std::to_string(version.dwMinorVersion) + " (build " +
                    std::to_string(version.dwBuildNumber) + ")";
    }
    using WineVersion = const char*(__cdecl*)();
    if (const auto wineVersion = SystemFunction<WineVersion>("wine_get_version"))
        text += std::string(" under Wine ") + wineVersion();
    return text;
}

int Win32Application::Run() {
    MSG message{};
    for (;;) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            terminated_ = true;
            return static_cast<int>(message.wParam);
        }
        if (got == -1) return 1;
        Handle(message);
    }
}

void Win32Application::Terminate() { ::PostQuitMessage(0); }

void Win32Application::ProcessMessages() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            terminated_ = true;
            return;
        }
        Handle(message);
    }
}

void Win32Application::Handle(MSG& message) {
    if (message.message == WM_DROPFILES) {
        OfferDrop(reinterpret_cast<HDROP>(message.wParam));
        return;
    }
    if (mainWindow_ != nullptr && mainWindow_->PreTranslateMessage(message)) return;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

void Win32Application::OfferDrop(HDROP drop) {
    RunEvent([&] {
        const TMessage message{TMessage::Kind::DropFiles, DroppedFiles(drop)};
        if (OnMessage && !message.droppedFiles.empty()) OnMessage(message);
    });
    ::DragFinish(drop);
}

std::vector<std::string> DroppedFiles(HDROP drop) {
    std::vector<std::string> files;
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
        std::wstring name(length + 1, L'\0');
        const UINT copied = ::DragQueryFileW(drop, i, name.data(), length + 1);
        name.resize(copied);
        files.push_back(WideToUtf8(name));
    }
    return files;
}

}  // namespace tarvelin
