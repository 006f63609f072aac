/*
 * Shows a column of radio buttons whose ids are their item indexes, so that the checked id is the
 * selected index. Whenever a button toggles, UpdateTabStops moves the single Tab stop and the
 * focus proxy; resizeEvent places the buttons by hand, as no layout does.
 */
#include "QtRadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace tarvelin {

namespace {
constexpr int kItemMargin = 4;
}  // namespace

QtRadioGroup::QtRadioGroup(const QString& caption, const QStringList& items, int itemHeight,
                           QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)), itemHeight_(itemHeight) {
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        group_->addButton(button, i);
        buttons_.push_back(button);
    }
    connect(group_, &QButtonGroup::idToggled, this, [this] { UpdateTabStops(); });
    UpdateTabStops();
}

int QtRadioGroup::ItemIndex() const { return group_->checkedId(); }

// A negative index clears the choice; any other must be below ItemCount().
void QtRadioGroup::SelectItem(int index) {
    if (index >= 0) {
        buttons_[index]->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last button; lift that for a moment.
    group_->setExclusive(false);
    for (QRadioButton* button : buttons_) button->setChecked(false);
    group_->setExclusive(true);
    UpdateTabStops();
}

// With index 2 of three selected, only that button gets StrongFocus; with none selected the
// checked id is -1 and button 0 gets it, so that Tab can still enter.
void QtRadioGroup::UpdateTabStops() {
    const int selected = ItemIndex();
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
        const bool stop = selected == i || (selected < 0 && i == 0);
        buttons_[i]->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
        if (stop) setFocusProxy(buttons_[i]);
    }
}

void QtRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    // The items share the frame's inside evenly, a row each; where the
    // inside begins depends on how the style draws the caption.
    const int count = static_cast<int>(buttons_.size());
    if (count == 0) return;
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect inside =
        style()
            ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this)
            .adjusted(kItemMargin, 0, -kItemMargin / 2, 0);
    // An inside 90 pixels high with three items of 20 gives steps of 30 and offsets of 5, 35 and
    // 65; what the division leaves over stays free at the bottom.
    const int step = inside.height() / count;
    for (int i = 0; i < count; ++i)
        buttons_[i]->setGeometry(inside.left(), inside.top() + i * step + (step - itemHeight_) / 2,
                                 inside.width(), itemHeight_);
}

}  // namespace tarvelin
