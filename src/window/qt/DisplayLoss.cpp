#include "DisplayLoss.h"

#include <cstdlib>
#include <memory>
#include <utility>

namespace tarvelin {

namespace {

// Set and cleared on the main thread, which is also where Qt calls exit().
std::function<void()>* armed = nullptr;

extern "C" void AtExit() {
    // Once: what it does may end in exit() again.
    const std::unique_ptr<std::function<void()>> onLoss(std::exchange(armed, nullptr));
    if (onLoss) (*onLoss)();
}

}  // namespace

DisplayLoss::DisplayLoss(std::function<void()> onLoss) {
    static const bool registered = std::atexit(AtExit) == 0;
    if (registered) armed = new std::function<void()>(std::move(onLoss));
}

DisplayLoss::~DisplayLoss() {
    delete armed;
    armed = nullptr;
}

}  // namespace tarvelin
