#include "QtEdit.h"

#include "ByteNames.h"

namespace tarvelin {

std::string QtEdit::Text() const { return ToBytes(text()); }

void QtEdit::SetText(const std::string& text) { setText(FromBytes(text)); }

}  // namespace tarvelin
