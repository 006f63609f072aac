/*
 * A Qt check box behind TCheckBox whose OnClick follows the toggled signal, so SetChecked runs it
 * too when the state changes, but not when it stays the same.
 */
#pragma once

#include <QCheckBox>

#include "window/components/CheckBox.h"

namespace tarvelin {

class QtCheckBox final : public QCheckBox, public TCheckBox {
  public:
    explicit QtCheckBox(QWidget* parent) : QCheckBox(parent) {
        connect(this, &QCheckBox::toggled, this, [this] {
            if (OnClick) OnClick();
        });
    }
    bool Checked() const override { return isChecked(); }
    void SetChecked(bool checked) override { setChecked(checked); }
};

}  // namespace tarvelin
