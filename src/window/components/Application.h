#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tarvelin {

// A message from the application's queue, as far as the form looks at one.
struct TMessage {
    enum class Kind { Other, DropFiles };
    Kind kind = Kind::Other;
    // DropFiles: the dropped names, whole and as bytes, in the order the drop lists them.
    std::vector<std::string> droppedFiles;
};

// The application object: the main thread's message loop and its hook.
class TApplication {
  public:
    virtual ~TApplication() = default;

    // The title of the program, which its error boxes carry.
    virtual std::string Title() const = 0;
    // The longest time, in milliseconds, between the two clicks of a double click, as the user's
    // mouse settings have it.
    virtual int DoubleClickTime() const = 0;

    // Runs the message loop until Terminate is called or the main window closes; returns the
    // loop's result.
    virtual int Run() = 0;
    // Ends the message loop, also one that is yet to start, once the messages already queued are
    // handled.
    virtual void Terminate() = 0;
    // Called on the main thread: runs `task` there from the message loop (a modal box's loop
    // too), after the messages already queued. A task still queued when the loop ends is dropped.
    virtual void Post(std::function<void()> task) = 0;

    // Offered messages that the loop takes from the queue, for any window of the program, before
    // they are dispatched (the toolkit offers at least every drop of files); true when the hook
    // handled the message, which then goes no further.
    std::function<bool(const TMessage&)> OnMessage;
};

}  // namespace tarvelin
