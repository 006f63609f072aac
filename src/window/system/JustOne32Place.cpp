#include "JustOne32Place.h"

#include <fstream>

namespace tarvelin {

namespace {

// "host:display.screen": the screen is only a part of the same display, and a host of "unix"
// is the local socket that an empty host names too.
std::string XDisplay(const std::string& display) {
    const auto colon = display.rfind(':');
    if (colon == std::string::npos) return display;
    std::string host = display.substr(0, colon);
    if (host == "unix") host.clear();
    const std::string number = display.substr(colon + 1);
    return host + ":" + number.substr(0, number.find('.'));
}

// A name within the runtime folder, or a path, which may name the same socket.
std::string WaylandDisplay(std::string display, const std::string& runtime) {
    if (display.empty()) display = "wayland-0";
    if (!runtime.empty() && display.starts_with(runtime + "/"))
        display = display.substr(runtime.size() + 1);
    return display;
}

// The login session: the one the session manager names, or the kernel's audit session.
std::string LoginSession(const std::function<std::string(const char*)>& variable) {
    if (std::string id = variable("XDG_SESSION_ID"); !id.empty()) return id;
    std::string audit;
    std::ifstream("/proc/self/sessionid") >> audit;
    return audit == "4294967295" ? std::string() : audit;  // that value means none
}

}  // namespace

std::string JustOne32Place(const std::string& platform,
                           const std::function<std::string(const char*)>& variable) {
    if (platform.starts_with("xcb")) return "x11 " + XDisplay(variable("DISPLAY"));
    if (platform.starts_with("wayland"))
        return "wayland " +
               WaylandDisplay(variable("WAYLAND_DISPLAY"), variable("XDG_RUNTIME_DIR"));
    return "session " + LoginSession(variable);
}

}  // namespace tarvelin
