#include "QtStatusBar.h"

#include "ByteNames.h"

namespace tarvelin {

QtStatusBar::QtStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    QPalette shown = palette();
    shown.setColor(QPalette::Disabled, QPalette::WindowText,
                   shown.color(QPalette::Active, QPalette::WindowText));
    setPalette(shown);
    setEnabled(false);
}

void QtStatusBar::SetSimpleText(const std::string& text) {
    showMessage(FromBytes(text));
    repaint();
}

}  // namespace tarvelin
