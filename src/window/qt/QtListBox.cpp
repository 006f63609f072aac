#include "QtListBox.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>

#include "ByteNames.h"
#include "QtKeys.h"

namespace tarvelin {

namespace {

// Of no width of their own: the list makes each entry as wide as itself, so that a long name is
// cut to fit rather than widening the list behind a scroll bar.
class FixedHeightDelegate : public QStyledItemDelegate {
  public:
    FixedHeightDelegate(int height, QObject* parent)
        : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& /*option*/,
                   const QModelIndex& /*index*/) const override {
        return {0, height_};
    }

  private:
    int height_;
};

}  // namespace

QtListBox::QtListBox(int itemHeight, QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new FixedHeightDelegate(itemHeight, this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(false);
    // The file name at the end tells entries apart: a long path loses its middle instead, also
    // when the list narrows for its vertical scroll bar.
    setTextElideMode(Qt::ElideMiddle);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
}

std::string QtListBox::Item(std::size_t index) const {
    return item(static_cast<int>(index))->data(Qt::UserRole).toByteArray().toStdString();
}

bool QtListBox::Selected(std::size_t index) const {
    return item(static_cast<int>(index))->isSelected();
}

void QtListBox::Add(const std::string& entry) {
    auto* added = new QListWidgetItem(FromBytes(entry));
    added->setToolTip(added->text());
    // Shown as text, kept as bytes: a name that is not valid UTF-8 survives.
    added->setData(Qt::UserRole, QByteArray(entry.data(), static_cast<qsizetype>(entry.size())));
    addItem(added);
}

void QtListBox::Delete(std::size_t index) { delete takeItem(static_cast<int>(index)); }

void QtListBox::keyPressEvent(QKeyEvent* event) {
    const TKey key = VirtualKey(event->key());
    if (key != 0 && OnKeyDown && OnKeyDown(key, ShiftState(event->modifiers()))) {
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

}  // namespace tarvelin
