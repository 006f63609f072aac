// The message loop while a worker calls in: input goes first.
#include <atomic>
#include <chrono>
#include <thread>

#include "WindowTest.h"

namespace tarvelin::wintest {
namespace {

using Clock = std::chrono::steady_clock;

class MessageLoop : public WindowTest {
  protected:
    // A key as the keyboard sends it: into the queue of input, not among the posted messages.
    static void Type(WORD key) {
        INPUT input[2] = {};
        input[0].type = input[1].type = INPUT_KEYBOARD;
        input[0].ki.wVk = input[1].ki.wVk = key;
        input[1].ki.dwFlags = KEYEVENTF_KEYUP;
        ASSERT_EQ(::SendInput(2, input, sizeof(INPUT)), 2u);
    }
    void PumpOnce() {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
};

// A posted message comes out of the queue before any input. A worker that queues calls faster
// than the main thread runs them (status lines drawn through a slow display) must still leave
// the loop room: a key typed meanwhile is taken while the worker goes on queueing.
TEST_F(MessageLoop, KeyTypedWhileAWorkerOutpacesTheLoopIsTakenMeanwhile) {
    window.Show();
    ::SetForegroundWindow(window.Handle());
    ::SetFocus(window.newFile->Handle());
    window.newFile->SetText("");
    std::atomic<bool> typed{false};
    std::atomic<bool> gaveUp{false};
    std::atomic<int> served{0};
    std::thread worker([&] {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!typed) {
            if (Clock::now() > deadline) {
                gaveUp = true;
                break;
            }
            dispatcher.QueueOnMainThread([&] {
                ++served;
                ::Sleep(2);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    while (served == 0) PumpOnce();
    Type('A');
    while (!typed && !gaveUp) {
        PumpOnce();
        typed = !window.newFile->Text().empty();
    }
    worker.join();
    // The calls still queued refer to this test's variables.
    dispatcher.ProcessUntil([] { return true; });
    EXPECT_FALSE(gaveUp) << "the key waited until the worker stopped";
    EXPECT_EQ(window.newFile->Text(), "a");
}

}  // namespace
}  // namespace tarvelin::wintest
