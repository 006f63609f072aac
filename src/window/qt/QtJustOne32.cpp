/*
 * The guard is made in Start(), and a second call changes nothing; before Start(),
 * PreviousInstance() is false and ReleasePlace() does nothing.
 */
#include "QtJustOne32.h"

#include "window/system/JustOne32.h"

namespace tarvelin {

QtJustOne32::QtJustOne32(QWidget* owner) : owner_(owner) {}

QtJustOne32::~QtJustOne32() = default;

void QtJustOne32::Start() {
    if (guard_) return;
    // The copied QPointer turns null when the widget is destroyed, so a request that comes later
    // does nothing.
    guard_ = std::make_unique<TJustOne32>([owner = owner_] {
        QWidget* window = owner ? owner->window() : nullptr;
        if (!window) return;
        // Clearing just the minimized bit keeps a maximized window maximized.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
    });
}

bool QtJustOne32::PreviousInstance() const { return guard_ && guard_->PreviousInstance(); }

void QtJustOne32::ReleasePlace() {
    if (guard_) guard_->ReleasePlace();
}

}  // namespace tarvelin
