/*
 * Watches the application's raw X events for the window manager's request to close the window. The
 * constructor looks up the two atoms that identify the request and installs the filter only when
 * both are found. From then on nativeEventFilter lets every event through except such a request
 * arriving while another widget is modal.
 */
#include "BlockedCloseRequests.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace tarvelin {

namespace {

// Waits for the server's answer. The 1 asks for existing names only, so an unknown one gives
// XCB_ATOM_NONE; the reply is the caller's to free.
std::uint32_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const std::uint32_t atom = reply != nullptr ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

}  // namespace

BlockedCloseRequests::BlockedCloseRequests(QWidget* window) : window_(window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    protocols_ = Atom(x11->connection(), "WM_PROTOCOLS");
    deleteWindow_ = Atom(x11->connection(), "WM_DELETE_WINDOW");
    if (protocols_ == XCB_ATOM_NONE || deleteWindow_ == XCB_ATOM_NONE) return;
    qApp->installNativeEventFilter(this);
    installed_ = true;
}

BlockedCloseRequests::~BlockedCloseRequests() {
    // The application object may already be gone by now.
    if (installed_ && qApp != nullptr) qApp->removeNativeEventFilter(this);
}

bool BlockedCloseRequests::nativeEventFilter(const QByteArray& eventType, void* message,
                                             qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t" || !window_) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client, so it is masked off before comparing.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* request = static_cast<const xcb_client_message_event_t*>(message);
    if (request->format != 32 || request->type != protocols_ ||
        request->data.data32[0] != deleteWindow_ || request->window != window_->winId())
        return false;
    // Unblocked, Qt delivers the request itself.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == window_) return false;
    window_->close();
    return true;
}

}  // namespace tarvelin
