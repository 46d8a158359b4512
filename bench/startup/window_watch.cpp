// Watches an X display for top-level windows being mapped and prints one line
// per window, at the moment the server reports it:
//
//   <wall-clock time in microseconds> <window id> <_NET_WM_PID or 0>
//
// "ready" is printed once the watch is in place. The start-up benchmark reads
// these lines to time other programs to their first window; no window manager
// runs, so top-level windows are the root window's children.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template <typename T> struct FreeDeleter {
    void operator()(T *pointer) const { std::free(pointer); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter<T>>;

long long nowMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : XCB_ATOM_NONE;
}

std::uint32_t windowPid(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t pidAtom) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<std::uint32_t *>(xcb_get_property_value(reply.get()));
}

} // namespace

int main() {
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "[window_watch] cannot connect to the display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    Reply<xcb_generic_error_t> error(
        xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask)));
    if (error) {
        std::fprintf(stderr, "[window_watch] cannot watch the root window (error %d)\n", error->error_code);
        return 1;
    }
    const xcb_atom_t pidAtom = atom(connection, "_NET_WM_PID");
    std::printf("ready\n");
    std::fflush(stdout);

    while (xcb_generic_event_t *raw = xcb_wait_for_event(connection)) {
        Reply<xcb_generic_event_t> event(raw);
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
            continue;
        const long long when = nowMicroseconds();
        const auto *mapped = reinterpret_cast<const xcb_map_notify_event_t *>(event.get());
        // Menus and tooltips bypass the window manager (override-redirect); only real windows count.
        if (mapped->override_redirect)
            continue;
        std::printf("%lld %u %u\n", when, mapped->window, windowPid(connection, mapped->window, pidAtom));
        std::fflush(stdout);
    }
    xcb_disconnect(connection);
    return 0;
}
