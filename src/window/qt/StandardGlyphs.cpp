/*
 * Asks the application's current style at each call, so the QApplication must exist by then.
 */
#include "StandardGlyphs.h"

#include <QApplication>
#include <QStyle>

namespace tarvelin {

QIcon OkGlyph() { return QApplication::style()->standardIcon(QStyle::SP_DialogOkButton); }

QIcon CancelGlyph() { return QApplication::style()->standardIcon(QStyle::SP_DialogCancelButton); }

}  // namespace tarvelin
