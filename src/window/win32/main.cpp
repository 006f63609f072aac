// The window's program on Windows.
#include <windows.h>
// <shellapi.h> needs <windows.h> before it.
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "Win32Application.h"
#include "Win32MainThreadDispatcher.h"
#include "Win32MainWindow.h"
#include "engine/io/WinStrings.h"
#include "window/app/RunMainForm.h"
#include "worker/MainThread.h"

namespace {

// The parameters split by the system's rules (blanks separate, double quotes group), as UTF-8.
std::vector<std::string> Arguments() {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(tarvelin::WideToUtf8(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The shell's requests and its open dialog want a single-threaded apartment.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    const std::vector<std::string> arguments = Arguments();

    tarvelin::Win32MainThreadDispatcher dispatcher;
    tarvelin::SetMainThreadDispatcher(&dispatcher);
    int result = 0;
    {
        tarvelin::Win32Application application;
        tarvelin::Win32MainWindow window(application);
        tarvelin::TmainForm mainForm(application, window.Components());
        // Logging off or shutting down is a close, done at once: the system ends the process
        // soon after it has told it.
        window.OnEndSession = [&mainForm] { mainForm.EndSessionNow(); };
        result = tarvelin::RunMainForm(mainForm, arguments);
    }
    tarvelin::SetMainThreadDispatcher(nullptr);
    ::CoUninitialize();
    return result;
}
