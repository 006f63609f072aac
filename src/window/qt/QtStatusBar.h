#pragma once

#include <QStatusBar>

#include "window/components/StatusBar.h"

class QLabel;

namespace tarvelin {

// Simple text only, without a size grip. Disabled, so that it ignores the mouse, yet drawn like
// an enabled one. The text stays until SetSimpleText changes it: Qt's own temporary messages
// (a menu item's status tip, which is empty, clears them) never show here.
class QtStatusBar final : public QStatusBar, public TStatusBar {
  public:
    explicit QtStatusBar(QWidget* parent);
    void SetSimpleText(const std::string& text) override;
    // The text shown.
    QString Text() const;

  private:
    QLabel* text_;
};

}  // namespace tarvelin
