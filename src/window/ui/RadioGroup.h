#pragma once

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace tarvelin {

// A framed column of radio buttons that answers with the index of the selected one, -1 when
// none is selected. Tab enters it once, at the selected button; the arrows move inside it.
class TRadioGroup : public QGroupBox {
  public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent);
    int ItemIndex() const;
    void SetItemIndex(int index);
    const std::vector<QRadioButton*>& Buttons() const { return buttons_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void UpdateTabStops();

    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
};

}  // namespace tarvelin
