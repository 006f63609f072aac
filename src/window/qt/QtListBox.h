#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <string>
#include <vector>

#include "QtFocus.h"
#include "window/components/ListBox.h"

namespace tarvelin {

// The entries of the list: each one's bytes, and its text as shown (and as its tool tip).
// Additions and removals of many entries are each one change of the model, so that the views
// and a screen reader hear of them once, not for every row.
class FileListModel final : public QAbstractListModel {
  public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const std::string& Bytes(int row) const {
        return entries_[static_cast<std::size_t>(row)].bytes;
    }
    void Append(const std::vector<std::string>& entries);
    // `gone[row]` tells whether the row goes.
    void Remove(const std::vector<bool>& gone);
    void Clear();

  private:
    struct Entry {
        std::string bytes;
        QString text;
    };
    std::vector<Entry> entries_;
};

// Entries of a fixed height; each shows its name as text, cut in the middle where it is too long
// (the whole name is its tool tip), and keeps its bytes.
class QtListBox final : public QListView, public TListBox {
  public:
    QtListBox(int itemHeight, QWidget* parent);

    std::size_t Count() const override { return static_cast<std::size_t>(model_->rowCount()); }
    std::string Item(std::size_t index) const override;
    bool Selected(std::size_t index) const override;
    void Add(const std::string& item) override { AddStrings({item}); }
    void AddStrings(const std::vector<std::string>& items) override { model_->Append(items); }
    void Delete(std::size_t index) override;
    void DeleteSelected() override;
    void Clear() override { model_->Clear(); }
    void SetEnabled(bool enabled) override { setEnabled(enabled); }
    bool Focused() const override { return HoldsFocus(*this); }
    void SetFocus() override { setFocus(); }

    // The entry's place in the list, as the view lays it out.
    QRect EntryRect(std::size_t index) const;
    QString ToolTip(std::size_t index) const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    FileListModel* model_;
};

}  // namespace tarvelin
