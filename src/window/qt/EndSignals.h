#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace tarvelin {

// SIGTERM and SIGHUP, by which a session ends its programs, reach the main thread's event loop
// as a call of `onSignal` instead of ending the process on the spot. The signal handler only
// writes a byte to a pipe, which a socket notifier reads in the loop. One instance at a time;
// its end gives both signals back their default action.
class EndSignals final : public QObject {
  public:
    explicit EndSignals(std::function<void()> onSignal);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

  private:
    void Read();

    std::function<void()> onSignal_;
    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tarvelin
