/*
 * Obtains an activation token over a short-lived Wayland connection. The registry listener binds
 * the activation interface and the token listener stores the answer's text; both write through
 * their data pointer into locals of RequestWaylandActivationToken. Their events arrive during the
 * round trips, so each listener is added before the round trip that serves it.
 */
#include "WaylandActivation.h"

#include <wayland-client.h>

#include <cstring>
#include <optional>

#include "xdg-activation-v1-client.h"

namespace tarvelin {

namespace {

// A token comes a round trip or two after it is asked for; a compositor that keeps answering
// without one must not hold the start up.
constexpr int kMostRoundTrips = 8;

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t /*version*/) {
    // Other globals are passed over; if this one is not announced, the pointer stays null and no
    // token is asked for.
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
        *static_cast<xdg_activation_v1**>(data) = static_cast<xdg_activation_v1*>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

void GlobalRemoved(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}

constexpr wl_registry_listener kRegistryListener{Global, GlobalRemoved};

// Sets the optional even when the text is empty, so any answer ends the wait.
void Done(void* data, xdg_activation_token_v1* /*token*/, const char* text) {
    *static_cast<std::optional<std::string>*>(data) = std::string(text);
}

constexpr xdg_activation_token_v1_listener kTokenListener{Done};

}  // namespace

std::string RequestWaylandActivationToken() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return {};
    xdg_activation_v1* activation = nullptr;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &activation);
    wl_display_roundtrip(display);
    std::optional<std::string> token;
    if (activation != nullptr) {
        xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(activation);
        xdg_activation_token_v1_add_listener(request, &kTokenListener, &token);
        xdg_activation_token_v1_commit(request);
        // A negative result means the connection has failed, so further round trips could bring no
        // token.
        for (int i = 0; i < kMostRoundTrips && !token; ++i)
            if (wl_display_roundtrip(display) < 0) break;
        xdg_activation_token_v1_destroy(request);
        xdg_activation_v1_destroy(activation);
    }
    // Proxies are destroyed before the connection they belong to.
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return token.value_or(std::string());
}

}  // namespace tarvelin
