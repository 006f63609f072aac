/*
 * Lets a start of the program bring a window to the front with what its launcher handed over.
 * KeepLaunchEnvironment copies two environment variables into globals, LaunchToken picks the one
 * that suits Qt's window system, and BringToFront spends such a token on a window. The last two
 * ask Qt for its platform name, so they need the application object, while the first has to run
 * before it exists.
 */
#include "LaunchActivation.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "WaylandActivation.h"

namespace tarvelin {

namespace {

std::string keptActivationToken;
std::string keptStartupId;

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool OnWayland() { return QGuiApplication::platformName().startsWith("wayland"); }

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    // Asks the server and waits for its answer, creating the atom if it is new. The reply is the
    // caller's to free; a failed request gives a null reply and so XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The start-up notification's "remove" message for `id`, as the launcher listens for it on the
// root window: the text in pieces of 20 bytes, the first of one type and the rest of another,
// sent from a window of this program's own.
void EndStartupNotification(const std::string& id) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (connection == nullptr) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr) return;
    std::string message = "remove: ID=\"";
    for (const char c : id) {
        // A quote or backslash in the ID is escaped, or it would end the quoted value early or
        // change it.
        if (c == '"' || c == '\\') message += '\\';
        message += c;
    }
    message += '"';
    // The closing zero is part of the string's size, so it is sent too and marks the end of the
    // message.
    message += '\0';
    const xcb_atom_t begin = Atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(connection, "_NET_STARTUP_INFO");
    const xcb_window_t sender = xcb_generate_id(connection);
    // Never mapped: it only gives the pieces one sender, by which a listener puts them together.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, sender, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // An ID of 10 plain characters makes 12 + 10 + 2 = 24 bytes: one event with 20, a second with
    // 4 and zeros after them.
    for (std::size_t at = 0; at < message.size(); at += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = at == 0 ? begin : more;
        std::memcpy(event.data.data8, message.data() + at,
                    std::min<std::size_t>(20, message.size() - at));
        xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_destroy_window(connection, sender);
    xcb_flush(connection);
}

}  // namespace

void KeepLaunchEnvironment() {
    keptActivationToken = Variable("XDG_ACTIVATION_TOKEN");
    keptStartupId = Variable("DESKTOP_STARTUP_ID");
}

std::string LaunchToken() {
    if (OnWayland())
        return keptActivationToken.empty() ? RequestWaylandActivationToken() : keptActivationToken;
    return keptStartupId;
}

void BringToFront(QWidget& window, const std::string& token) {
    // Only the minimized flag is dropped, so a maximized window comes back maximized.
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    if (OnWayland() && !token.empty()) {
        // Qt's Wayland window asks to be activated with the token that this variable holds, once.
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(token));
        window.activateWindow();
        // A token left unused must not reach a later activation or a child process.
        qunsetenv("XDG_ACTIVATION_TOKEN");
        return;
    }
    window.activateWindow();
    if (!OnWayland() && !token.empty()) EndStartupNotification(token);
}

}  // namespace tarvelin
