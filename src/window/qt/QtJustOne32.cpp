/*
 * Ties the single-instance guard to a Qt window: the first Start makes the guard, later ones do
 * nothing, and before it no previous instance is reported.
 */
#include "QtJustOne32.h"

#include "LaunchActivation.h"
#include "window/system/JustOne32.h"
#include "window/system/Paths.h"

namespace tarvelin {

QtJustOne32::QtJustOne32(QWidget* owner) : owner_(owner) {}

QtJustOne32::~QtJustOne32() = default;

void QtJustOne32::Start() {
    if (guard_) return;
    guard_ = std::make_unique<TJustOne32>(
        [this] {
            // The QPointer turns null if the widget is destroyed first.
            QWidget* window = owner_ ? owner_->window() : nullptr;
            if (window) BringToFront(*window, guard_->LaunchToken());
        },
        DefaultApplicationTitle(ExecutableFileName()), LaunchToken);
}

bool QtJustOne32::PreviousInstance() const { return guard_ && guard_->PreviousInstance(); }

void QtJustOne32::ReleasePlace() {
    if (guard_) guard_->ReleasePlace();
}

}  // namespace tarvelin
