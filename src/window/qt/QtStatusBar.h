#pragma once

#include <QElapsedTimer>
#include <QStatusBar>
#include <QTimer>
#include <string>

#include "window/components/StatusBar.h"

class QLabel;

namespace tarvelin {

// Simple text only, without a size grip. It ignores the mouse, yet stays enabled, so that a
// screen reader does not call it unavailable. The text stays until SetSimpleText changes it: Qt's
// own temporary messages (a menu item's status tip, which is empty, clears them) never show here.
// A text too long for the bar loses its middle, where a path says least, so that the file name
// at its end shows.
class QtStatusBar final : public QStatusBar, public TStatusBar {
  public:
    explicit QtStatusBar(QWidget* parent);
    // Draws the text at once, unless the last drawing is less than a screen refresh ago: then
    // when that time is up, with whatever text is the latest by then. A screen shows no more,
    // and a batch of small files sets a text every few microseconds, each drawing a trip to the
    // display. A screen reader hears the whole text as the name of the bar's label, at most a
    // few times a second and always the latest.
    void SetSimpleText(const std::string& text) override;
    // The text last set, which is shown or about to be.
    QString Text() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Draw();
    void Announce();

    QLabel* text_;
    std::string latest_;
    std::string announced_;
    QElapsedTimer sinceDrawn_;
    QTimer drawLater_;
    QElapsedTimer sinceAnnounced_;
    QTimer announceLater_;
};

}  // namespace tarvelin
