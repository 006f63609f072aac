#pragma once

#include <QLineEdit>
#include <string>

#include "QtFocus.h"
#include "window/components/Edit.h"

namespace tarvelin {

// The text's bytes are those last set wherever the user has not edited the text since: a
// folder named in bytes that are not UTF-8 keeps them while only the mask after it is changed.
class QtEdit final : public QLineEdit, public TEdit {
  public:
    explicit QtEdit(QWidget* parent) : QLineEdit(parent) {}
    std::string Text() const override;
    void SetText(const std::string& text) override;
    void SetEnabled(bool enabled) override { setEnabled(enabled); }
    bool Focused() const override { return HoldsFocus(*this); }
    void SetFocus() override { setFocus(); }

  private:
    std::string bytes_;
};

}  // namespace tarvelin
