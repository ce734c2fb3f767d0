/* Waits until every named selection (WM_S0, _NET_SYSTEM_TRAY_S0, ...) has an owner on
 * $DISPLAY, so scripts/xsession knows the window manager and the tray host are ready without
 * sleeping. Owner changes arrive as XFixes events, so the wait costs nothing while idle.
 *
 *   xsession-ready TIMEOUT_MS SELECTION...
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
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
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
    free(atoms);
    xcb_disconnect(c);
    return status;
}
