#pragma once

#include <QLineEdit>

#include "window/components/Edit.h"

namespace tarvelin {

class QtEdit final : public QLineEdit, public TEdit {
  public:
    explicit QtEdit(QWidget* parent) : QLineEdit(parent) {}
    std::string Text() const override;
    void SetText(const std::string& text) override;
    void SetEnabled(bool enabled) override { setEnabled(enabled); }
};

}  // namespace tarvelin
