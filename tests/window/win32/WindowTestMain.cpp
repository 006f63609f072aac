// The Win32 window's tests: each makes the window without showing it (the test prefix has no
// display) and drives it with the messages a user's input would send.
#include <windows.h>
// <commctrl.h> needs <windows.h> before it.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <objbase.h>

#include "window/win32/Win32MessageBox.h"

int main(int argc, char** argv) {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    // A box would wait for a user; the tests read what it would have said.
    tarvelin::Win32MessageBox::SetAnswerAll(true);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
