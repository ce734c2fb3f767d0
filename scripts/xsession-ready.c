/* Waits until every named selection (WM_S0, _NET_SYSTEM_TRAY_S0, ...) has an owner on
 * $DISPLAY, so scripts/xsession knows the window manager and the tray host are ready without
 * sleeping. Owner changes arrive as XFixes events, so the wait costs nothing while idle.
 *
 *   xsession-ready TIMEOUT_MS SELECTION...
 *
 * When WM_S0 is among them, owning it is not enough: a window manager takes the selection
 * before it handles requests, and a client mapped in that gap can stay unmanaged. So a probe
 * window is then mapped until the window manager reparents it into a frame, and destroyed
 * again; ready means the probe has also left _NET_CLIENT_LIST.
 *
 * Exits 0 once all are owned, 1 on time-out (naming the selections still unowned), 2 when the
 * display cannot be reached. */
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xproto.h>

static long long now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

static int all_owned(xcb_connection_t* c, const xcb_atom_t* atoms, int n, const char** names,
                     int report) {
    int owned = 1;
    for (int i = 0; i < n; ++i) {
        xcb_get_selection_owner_reply_t* r =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atoms[i]), NULL);
        if (r == NULL || r->owner == XCB_NONE) {
            owned = 0;
            if (report) {
                fprintf(stderr, "xsession-ready: no owner for %s\n", names[i]);
            }
        }
        free(r);
    }
    return owned;
}

/* Waits for an event of `type` on `window` (0 = any window) until `until_ms`; 1 when it came. */
static int wait_event(xcb_connection_t* c, uint8_t type, xcb_window_t window, long long until_ms) {
    for (;;) {
        xcb_generic_event_t* ev;
        while ((ev = xcb_poll_for_event(c)) != NULL) {
            int match = (ev->response_type & 0x7f) == type;
            if (match && type == XCB_REPARENT_NOTIFY) {
                match = ((xcb_reparent_notify_event_t*)ev)->window == window;
            } else if (match && type == XCB_PROPERTY_NOTIFY) {
                match = ((xcb_property_notify_event_t*)ev)->window == window;
            }
            free(ev);
            if (match) {
                return 1;
            }
        }
        if (xcb_connection_has_error(c)) {
            return 0;
        }
        long long left = until_ms - now_ms();
        if (left <= 0) {
            return 0;
        }
        struct pollfd p = {.fd = xcb_get_file_descriptor(c), .events = POLLIN};
        poll(&p, 1, (int)left);
    }
}

static xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t atom = r ? r->atom : XCB_NONE;
    free(r);
    return atom;
}

static int client_list_has(xcb_connection_t* c, xcb_window_t root, xcb_atom_t list,
                           xcb_window_t window) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 4096), NULL);
    int found = 0;
    if (r != NULL && r->format == 32) {
        const xcb_window_t* ids = xcb_get_property_value(r);
        int n = xcb_get_property_value_length(r) / 4;
        for (int i = 0; i < n; ++i) {
            found |= ids[i] == window;
        }
    }
    free(r);
    return found;
}

/* Maps a probe window until the window manager frames it, then destroys it and waits until
 * the window manager has let it go. 1 on success. */
static int probe_window_manager(xcb_connection_t* c, xcb_screen_t* screen, long long deadline) {
    const xcb_window_t root = screen->root;
    const xcb_atom_t client_list = intern(c, "_NET_CLIENT_LIST");
    const uint32_t root_mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &root_mask);

    xcb_window_t probe = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
    int framed = 0;
    while (!framed && now_ms() < deadline) {
        /* A map request sent before the window manager listens is lost; ask again. */
        xcb_map_window(c, probe);
        xcb_flush(c);
        long long until = now_ms() + 250;
        framed = wait_event(c, XCB_REPARENT_NOTIFY, probe, until < deadline ? until : deadline);
    }
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    if (!framed) {
        fprintf(stderr, "xsession-ready: the window manager did not manage a probe window\n");
        return 0;
    }
    while (client_list_has(c, root, client_list, probe)) {
        if (!wait_event(c, XCB_PROPERTY_NOTIFY, root, deadline)) {
            fprintf(stderr, "xsession-ready: the window manager kept the probe window\n");
            return 0;
        }
    }
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: xsession-ready TIMEOUT_MS SELECTION...\n");
        return 2;
    }
    const long long deadline = now_ms() + atoll(argv[1]);
    const int n = argc - 2;
    const char** names = (const char**)(argv + 2);

    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "xsession-ready: cannot connect to the display\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t root = screen->root;
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (fixes == NULL || !fixes->present) {
        fprintf(stderr, "xsession-ready: the server has no XFIXES extension\n");
        return 2;
    }
    free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), NULL));

    xcb_atom_t* atoms = calloc((size_t)n, sizeof *atoms);
    for (int i = 0; i < n; ++i) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, (uint16_t)strlen(names[i]), names[i]), NULL);
        atoms[i] = r ? r->atom : XCB_NONE;
        free(r);
        /* Selected before the first look, so an owner that arrives in between is not missed. */
        xcb_xfixes_select_selection_input(c, root, atoms[i],
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    }

    int status = 1;
    for (;;) {
        if (all_owned(c, atoms, n, names, 0)) {
            status = 0;
            break;
        }
        long long left = deadline - now_ms();
        if (left <= 0) {
            all_owned(c, atoms, n, names, 1);
            break;
        }
        xcb_generic_event_t* ev;
        int seen = 0;
        while ((ev = xcb_poll_for_event(c)) != NULL) {
            seen = 1;
            free(ev);
        }
        if (xcb_connection_has_error(c)) {
            fprintf(stderr, "xsession-ready: the display went away\n");
            status = 2;
            break;
        }
        if (!seen) {
            struct pollfd p = {.fd = xcb_get_file_descriptor(c), .events = POLLIN};
            poll(&p, 1, (int)left);
        }
    }
    for (int i = 0; status == 0 && i < n; ++i) {
        if (strcmp(names[i], "WM_S0") == 0 && !probe_window_manager(c, screen, deadline)) {
            status = 1;
        }
    }
    free(atoms);
    xcb_disconnect(c);
    return status;
}
