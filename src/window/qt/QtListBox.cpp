#include "QtListBox.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <algorithm>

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

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Entry& entry = entries_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return entry.text;
    return {};
}

void FileListModel::Append(const std::vector<std::string>& entries) {
    if (entries.empty()) return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(entries.size()) - 1);
    entries_.reserve(entries_.size() + entries.size());
    for (const std::string& entry : entries) entries_.push_back({entry, FromBytes(entry)});
    endInsertRows();
}

void FileListModel::Remove(const std::vector<bool>& gone) {
    const auto first = std::find(gone.begin(), gone.end(), true);
    if (first == gone.end()) return;
    const auto last = std::find(gone.rbegin(), gone.rend(), true).base();
    const auto begin = static_cast<int>(first - gone.begin());
    const auto end = static_cast<int>(last - gone.begin());
    // One run of rows goes as itself; rows here and there go as one new list.
    const bool oneRun = std::find(first, last, false) == last;
    if (oneRun)
        beginRemoveRows({}, begin, end - 1);
    else
        beginResetModel();
    std::size_t kept = 0;
    for (std::size_t row = 0; row < entries_.size(); ++row) {
        if (row < gone.size() && gone[row]) continue;
        if (kept != row) entries_[kept] = std::move(entries_[row]);
        ++kept;
    }
    entries_.resize(kept);
    if (oneRun)
        endRemoveRows();
    else
        endResetModel();
}

void FileListModel::Clear() {
    if (entries_.empty()) return;
    beginResetModel();
    entries_.clear();
    endResetModel();
}

QtListBox::QtListBox(int itemHeight, QWidget* parent)
    : QListView(parent), model_(new FileListModel(this)) {
    setModel(model_);
    setItemDelegate(new FixedHeightDelegate(itemHeight, this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The file name at the end tells entries apart: a long path loses its middle instead, also
    // when the list narrows for its vertical scroll bar.
    setTextElideMode(Qt::ElideMiddle);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
}

std::string QtListBox::Item(std::size_t index) const {
    return model_->Bytes(static_cast<int>(index));
}

bool QtListBox::Selected(std::size_t index) const {
    return selectionModel()->isSelected(model_->index(static_cast<int>(index)));
}

void QtListBox::Delete(std::size_t index) {
    std::vector<bool> gone(Count());
    gone.at(index) = true;
    model_->Remove(gone);
}

void QtListBox::DeleteSelected() {
    std::vector<bool> gone(Count());
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        gone[static_cast<std::size_t>(index.row())] = true;
    // Where the keys were, as far as that entry is still there.
    const int current = currentIndex().row();
    const auto before = current < 0 ? 0 : std::count(gone.begin(), gone.begin() + current, true);
    model_->Remove(gone);
    if (current >= 0 && model_->rowCount() > 0)
        selectionModel()->setCurrentIndex(
            model_->index(std::min(current - static_cast<int>(before), model_->rowCount() - 1)),
            QItemSelectionModel::NoUpdate);
}

QRect QtListBox::EntryRect(std::size_t index) const {
    return visualRect(model_->index(static_cast<int>(index)));
}

QString QtListBox::ToolTip(std::size_t index) const {
    return model_->data(model_->index(static_cast<int>(index)), Qt::ToolTipRole).toString();
}

void QtListBox::keyPressEvent(QKeyEvent* event) {
    const TKey key = VirtualKey(event->key());
    if (key != 0 && OnKeyDown && OnKeyDown(key, ShiftState(event->modifiers()))) {
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

}  // namespace tarvelin
