/*
 * A Qt action that passes each trigger on to OnClick, read at that moment, so the handler may be
 * set later or left empty.
 */
#pragma once

#include <QAction>

#include "window/components/MenuItem.h"

namespace tarvelin {

class QtMenuItem final : public QAction, public TMenuItem {
  public:
    QtMenuItem(const QString& caption, QObject* parent) : QAction(caption, parent) {
        connect(this, &QAction::triggered, this, [this] {
            if (OnClick) OnClick();
        });
    }
};

}  // namespace tarvelin
