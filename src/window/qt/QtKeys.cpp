/*
 * Translates Qt's key codes and modifier flags into the Windows virtual-key numbers and
 * shift-state bits that the form's key handlers work with.
 */
#include "QtKeys.h"

namespace tarvelin {

TKey VirtualKey(int qtKey) {
    // Letters and digits carry their upper-case character's number, on Windows as in Qt.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<TKey>(qtKey);
    // F1 to F12 are consecutive in both numberings: F5 is four past F1 and gives 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return static_cast<TKey>(112 + qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
            return 9;
        // The main Return key and the keypad's Enter are two keys in Qt but share one virtual-key
        // number.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kKeyReturn;
        case Qt::Key_Escape:
            return kKeyEscape;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return kKeyDelete;
        // QtListBox passes a key with the number 0 straight to Qt's list, without offering it to
        // OnKeyDown.
        default:
            return 0;
    }
}

// Other modifiers, such as Meta or Qt's keypad flag, are dropped, so Ctrl with a keypad key gives
// just ssCtrl.
TShiftState ShiftState(Qt::KeyboardModifiers modifiers) {
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= ssShift;
    if (modifiers & Qt::AltModifier) shift |= ssAlt;
    if (modifiers & Qt::ControlModifier) shift |= ssCtrl;
    return shift;
}

}  // namespace tarvelin
