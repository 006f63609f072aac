#pragma once

#include <QStatusBar>

#include "window/components/StatusBar.h"

namespace tarvelin {

// Simple text only, without a size grip. Disabled, so that it ignores the mouse, yet drawn like
// an enabled one.
class QtStatusBar final : public QStatusBar, public TStatusBar {
  public:
    explicit QtStatusBar(QWidget* parent);
    void SetSimpleText(const std::string& text) override;
};

}  // namespace tarvelin
