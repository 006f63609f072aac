#pragma once

#include <QGroupBox>
#include <QStringList>
#include <vector>

#include "QtFocus.h"
#include "window/components/RadioGroup.h"

class QButtonGroup;
class QRadioButton;

namespace tarvelin {

// Tab enters the group once, at the selected button; the arrows move inside it.
class QtRadioGroup final : public QGroupBox, public TRadioGroup {
  public:
    // Each item is `itemHeight` pixels high.
    QtRadioGroup(const QString& caption, const QStringList& items, int itemHeight, QWidget* parent);
    int ItemIndex() const override;
    int ItemCount() const override { return static_cast<int>(buttons_.size()); }
    void SetEnabled(bool enabled) override { setEnabled(enabled); }
    bool Focused() const override { return HoldsFocus(*this); }
    // To the selected button, the group's way in.
    void SetFocus() override { setFocus(); }
    const std::vector<QRadioButton*>& Buttons() const { return buttons_; }

  protected:
    void SelectItem(int index) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Has to run after each change of selection, since the tab stop follows the selected button.
    void UpdateTabStops();

    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
    int itemHeight_;
};

}  // namespace tarvelin
