#include "Win32InputTime.h"

namespace tarvelin {

namespace {

// Only the window's own thread handles messages here; its loops may nest (a box opened by a key).
std::optional<std::uint32_t> handledInput;

bool IsKeyOrButton(UINT message) {
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST) return true;
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<std::uint32_t> HandledInputTime() { return handledInput; }

HandlingMessage::HandlingMessage(const MSG& message) : outer_(handledInput) {
    handledInput = IsKeyOrButton(message.message)
                       ? std::optional(static_cast<std::uint32_t>(message.time))
                       : std::nullopt;
}

HandlingMessage::~HandlingMessage() { handledInput = outer_; }

}  // namespace tarvelin
