#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "window/components/Keys.h"
#include "window/win32/Win32Application.h"
#include "window/win32/Win32MainThreadDispatcher.h"
#include "window/win32/Win32MainWindow.h"
#include "window/win32/Win32MessageBox.h"
#include "worker/MainThread.h"

namespace tarvelin::wintest {

// The main window with its application and dispatcher, as the program makes them, not shown.
class WindowTest : public testing::Test {
  protected:
    WindowTest() {
        SetMainThreadDispatcher(&dispatcher);
        Win32MessageBox::ClearAnswered();
    }
    ~WindowTest() override { SetMainThreadDispatcher(nullptr); }

    // Handles what is queued, as the message loop would.
    void Pump() { application.ProcessMessages(); }
    // A key pressed on `target` with the given modifiers held, through the message loop.
    void PressKey(HWND target, WPARAM key, TShiftState shift = 0);
    // Alt and a letter: the way a mnemonic is typed.
    void PressAlt(wchar_t letter);
    // The same, queued for the loop to handle later, with Alt held then.
    static void PostKey(HWND target, WPARAM key);
    void PostAlt(wchar_t letter);
    void PumpWithAltHeld();
    // A click of the left mouse button inside `target`, queued for the loop.
    static void PostMouseClick(HWND target);
    // Waits until the clock of input messages has moved on: what comes after is later than what
    // came before.
    static void NextTick();
    static std::string Text(HWND window);

    Win32MainThreadDispatcher dispatcher;
    Win32Application application;
    Win32MainWindow window{application};
};

}  // namespace tarvelin::wintest
