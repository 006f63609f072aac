/*
 * A Qt list whose rows all get the height passed to the constructor, through a delegate that
 * replaces only the height of the size hint. Key presses go to the OnKeyDown hook before the list.
 */
#include "ListBox.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace tarvelin {

namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
  public:
    FixedHeightDelegate(int height, QObject* parent)
        : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

  private:
    int height_;
};

}  // namespace

TListBox::TListBox(int itemHeight, QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new FixedHeightDelegate(itemHeight, this));
    setUniformItemSizes(true);
}

void TListBox::keyPressEvent(QKeyEvent* event) {
    // An unset hook is tested first, since calling an empty std::function throws.
    if (OnKeyDown && OnKeyDown(event)) {
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

}  // namespace tarvelin
