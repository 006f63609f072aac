#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>
#include <cstdint>

namespace tarvelin {

// Qt drops a window manager's request to close a window while a modal box blocks that window,
// so a person's close during a box would be lost. On X this filter takes such a request for
// `window` and closes the window itself, which asks closeEvent (and so the form) as any close
// does. Elsewhere it does nothing.
class BlockedCloseRequests final : public QAbstractNativeEventFilter {
  public:
    explicit BlockedCloseRequests(QWidget* window);
    ~BlockedCloseRequests() override;
    BlockedCloseRequests(const BlockedCloseRequests&) = delete;
    BlockedCloseRequests& operator=(const BlockedCloseRequests&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    QPointer<QWidget> window_;
    std::uint32_t protocols_ = 0;
    std::uint32_t deleteWindow_ = 0;
    bool installed_ = false;
};

}  // namespace tarvelin
