/*
 * Shows a captioned column of radio buttons and keeps a single Tab stop among them. A button's
 * place in buttons_ is also its id in group_, so checked ids and item indexes are interchangeable.
 * When a button is toggled, by the user or through SetItemIndex, the group's signal leads to
 * UpdateTabStops, which moves the stop and the box's focus proxy.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace tarvelin {

namespace {
constexpr int kItemLeft = 8;
constexpr int kItemTop = 16;
constexpr int kItemHeight = 17;
}  // namespace

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        group_->addButton(button, i);
        buttons_.push_back(button);
    }
    connect(group_, &QButtonGroup::idToggled, this, [this] { UpdateTabStops(); });
    UpdateTabStops();
}

// Gives -1 when no button is checked.
int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < static_cast<int>(buttons_.size())) {
        buttons_[index]->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last button; lift that for a moment.
    group_->setExclusive(false);
    for (QRadioButton* button : buttons_) button->setChecked(false);
    group_->setExclusive(true);
    UpdateTabStops();
}

void TRadioGroup::UpdateTabStops() {
    const int selected = ItemIndex();
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
        // With nothing selected the first button takes the stop, so the keyboard can still enter
        // the group.
        const bool stop = selected == i || (selected < 0 && i == 0);
        buttons_[i]->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
        if (stop) setFocusProxy(buttons_[i]);
    }
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    // The items share the height below the caption evenly, as the group's designer laid them.
    const int count = static_cast<int>(buttons_.size());
    if (count == 0) return;
    // A height of 100 with four items gives (100 - 16 - 4) / 4 = 20, so the tops lie at 16, 36, 56
    // and 76.
    const int step = (height() - kItemTop - 4) / count;
    for (int i = 0; i < count; ++i)
        buttons_[i]->setGeometry(kItemLeft, kItemTop + i * step, width() - kItemLeft - 4,
                                 kItemHeight);
}

}  // namespace tarvelin
