#include "MainThread.h"

#include <atomic>

#include "engine/io/Exceptions.h"

namespace tarvelin {

namespace {
// Read by worker threads while the main thread may install a new one, hence atomic.
std::atomic<MainThreadDispatcher*> installedDispatcher{nullptr};
}  // namespace

void SetMainThreadDispatcher(MainThreadDispatcher* dispatcher) {
    installedDispatcher.store(dispatcher, std::memory_order_release);
}

MainThreadDispatcher& CurrentMainThreadDispatcher() {
    MainThreadDispatcher* dispatcher = installedDispatcher.load(std::memory_order_acquire);
    if (dispatcher == nullptr) throw Exception("No main-thread dispatcher is installed");
    return *dispatcher;
}

}  // namespace tarvelin
