#pragma once

// When a program's first window appears on an X display, for the start bench.

#include <poll.h>
#include <xcb/xcb.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace pelikon::bench {

using Clock = std::chrono::steady_clock;

// Tells when a top-level window of a given process is mapped on the display: every map on the
// root window is reported to this connection as it happens, and the window (or, under a
// window manager, the client inside its frame) names its process in _NET_WM_PID.
class MapWatch {
  public:
    explicit MapWatch(const QString& display) {
        connection_ = xcb_connect(display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(connection_)) throw std::runtime_error("no X connection");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr);
        if (atom == nullptr) throw std::runtime_error("no _NET_WM_PID atom");
        pidAtom_ = atom->atom;
        free(atom);
        xcb_flush(connection_);
    }
    ~MapWatch() { xcb_disconnect(connection_); }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    // Forgets the maps seen so far (an earlier start's windows).
    void clear() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) free(event);
    }

    // When the first top-level window of `pid` was mapped; nothing when none was within the cap.
    std::optional<Clock::time_point> waitForWindowOf(qint64 pid, Clock::time_point deadline) {
        const int fd = xcb_get_file_descriptor(connection_);
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const auto seen = Clock::now();
                bool found = false;
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                    found = !map->override_redirect && processOf(map->window, 2) == pid;
                }
                free(event);
                if (found) return seen;
            }
            if (xcb_connection_has_error(connection_))
                throw std::runtime_error("X connection lost");
            pollfd wait{fd, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            ::poll(&wait, 1, int(std::max<qint64>(1, left.count())));
        }
        return std::nullopt;
    }

  private:
    // The process a window names, searching `depth` levels of children for a frame's client.
    qint64 processOf(xcb_window_t window, int depth) {
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        qint64 pid = -1;
        if (property != nullptr && xcb_get_property_value_length(property) == 4)
            pid = *static_cast<const uint32_t*>(xcb_get_property_value(property));
        free(property);
        if (pid >= 0 || depth == 0) return pid;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
        if (tree == nullptr) return -1;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && pid < 0; ++i)
            pid = processOf(children[i], depth - 1);
        free(tree);
        return pid;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = 0;
};

}  // namespace pelikon::bench
