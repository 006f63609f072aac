/*
 * SetText keeps the given bytes beside the displayed text, and Text() hands both to EditedBytes to
 * work out the current bytes.
 */
#include "QtEdit.h"

#include "ByteNames.h"

namespace tarvelin {

std::string QtEdit::Text() const { return EditedBytes(bytes_, text()); }

void QtEdit::SetText(const std::string& text) {
    bytes_ = text;
    setText(FromBytes(text));
}

}  // namespace tarvelin
