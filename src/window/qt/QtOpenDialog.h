#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "window/components/OpenDialog.h"

namespace tarvelin {

// Qt's own file dialog, the same on every desktop. It always refuses read-only files; the
// other options are what its mode for existing files does anyway.
class QtOpenDialog final : public TOpenDialog {
  public:
    explicit QtOpenDialog(QWidget* parent) : parent_(parent) {}
    bool Execute() override;

  private:
    QPointer<QWidget> parent_;
};

// The filter in Qt's form: "Text files (*.txt)|*.txt" becomes "Text files (*.txt) (*.txt)", the
// masks in the last brackets, which the dialog hides; "*.*" becomes "*", so that names without a
// dot show too.
QStringList QtNameFilters(const QString& filter);

}  // namespace tarvelin
