#pragma once

#include <QListWidget>
#include <functional>

namespace tarvelin {

// A list of texts with a fixed item height and a key-down hook that may take a key before the
// list handles it.
class TListBox : public QListWidget {
  public:
    TListBox(int itemHeight, QWidget* parent);
    // Returns true when it handled the key; the list then does nothing with it.
    std::function<bool(QKeyEvent*)> OnKeyDown;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tarvelin
