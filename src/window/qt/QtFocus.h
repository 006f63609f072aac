#pragma once

#include <QWidget>

namespace tarvelin {

// Whether `widget` or one of its parts is the widget its window gives the keys to: now, or once
// the window is active again.
inline bool HoldsFocus(const QWidget& widget) {
    const QWidget* focus = widget.window()->focusWidget();
    return focus != nullptr && (focus == &widget || widget.isAncestorOf(focus));
}

}  // namespace tarvelin
