#pragma once

#include <QIcon>

namespace tarvelin {

// The style's own OK and Cancel pictures, as dialog buttons show them.
QIcon OkGlyph();
QIcon CancelGlyph();

}  // namespace tarvelin
