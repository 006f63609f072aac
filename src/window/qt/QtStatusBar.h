#pragma once

#include <QElapsedTimer>
#include <QStatusBar>
#include <QTimer>
#include <string>

#include "window/components/StatusBar.h"

class QLabel;

namespace tarvelin {

// Simple text only, without a size grip. Disabled, so that it ignores the mouse, yet drawn like
// an enabled one. The text stays until SetSimpleText changes it: Qt's own temporary messages
// (a menu item's status tip, which is empty, clears them) never show here.
class QtStatusBar final : public QStatusBar, public TStatusBar {
  public:
    explicit QtStatusBar(QWidget* parent);
    // Draws the text at once, unless the last drawing is less than a screen refresh ago: then
    // when that time is up, with whatever text is the latest by then. A screen shows no more,
    // and a batch of small files sets a text every few microseconds, each drawing a trip to the
    // display.
    void SetSimpleText(const std::string& text) override;
    // The text last set, which is shown or about to be.
    QString Text() const;

  private:
    void Draw();

    QLabel* text_;
    std::string latest_;
    QElapsedTimer sinceDrawn_;
    QTimer drawLater_;
};

}  // namespace tarvelin
