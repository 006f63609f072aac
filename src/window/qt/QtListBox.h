#pragma once

#include <QListWidget>

#include "QtFocus.h"
#include "window/components/ListBox.h"

namespace tarvelin {

// Entries of a fixed height; each shows its name as text, cut in the middle where it is too long
// (the whole name is its tool tip), and keeps its bytes.
class QtListBox final : public QListWidget, public TListBox {
  public:
    QtListBox(int itemHeight, QWidget* parent);

    std::size_t Count() const override { return static_cast<std::size_t>(count()); }
    std::string Item(std::size_t index) const override;
    bool Selected(std::size_t index) const override;
    void Add(const std::string& item) override;
    void Delete(std::size_t index) override;
    void Clear() override { clear(); }
    void SetEnabled(bool enabled) override { setEnabled(enabled); }
    bool Focused() const override { return HoldsFocus(*this); }
    void SetFocus() override { setFocus(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tarvelin
