#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace tarvelin {

// SIGTERM and SIGHUP, by which a session ends its programs, reach the main thread's event loop
// instead of ending the process on the spot: the signal handler only writes a byte to a pipe,
// which a socket notifier reads in the loop, and calls `prepare` (which must leave nothing to
// lose: the settings saved), then `end`. Once `prepare` has run (or EndBegun was called), another
// such signal gives up the file in progress: the handler removes the pending temporary files and
// the signal ends the process. One instance at a time; its end gives both signals back their
// default action.
class EndSignals final : public QObject {
  public:
    EndSignals(std::function<void()> prepare, std::function<void()> end);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // The program is ending some other way (the display went away), with nothing left to lose.
    static void EndBegun();

  private:
    void Read();

    std::function<void()> prepare_;
    std::function<void()> end_;
    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tarvelin
