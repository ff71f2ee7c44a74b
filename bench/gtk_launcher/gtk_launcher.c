/* Starts one X11 program, times it until its main window is mapped, drawn and answering,
   reads its peak resident memory once it is idle, clicks its button and dismisses the
   message with real input, closes the window as a window manager's close box does and
   reports one line of JSON on standard output.

     gtk_launcher [--timeout-ms N] [--idle-ms N] [--settle-ms N] [--title TEXT]
                  [--click X Y] PROGRAM [ARGUMENT...]

   The times, all from just before the program is spawned (CLOCK_MONOTONIC, read when the
   launcher receives each event from the X server):
     map_ms    the program's toplevel window (the first window mapped whose _NET_WM_PID is
               the child's) reports MapNotify: the window manager has put it on screen;
     frame_ms  the first DAMAGE report on that window after it was mapped: the program has
               drawn its first frame into it;
     ready_ms  the program's reply to a _NET_WM_PING sent to that window after its first
               frame: its event loop is running and handling input from the X server.
   Then, after --idle-ms of idling, VmHWM, VmRSS and RssAnon from /proc/PID/status.

   With --click X Y (a point of the toplevel's client area, the button's centre) the
   launcher then acts as a person with a mouse and a keyboard, through XTEST, and times
   each step from just before it sends the input:
     click_to_map_ms      a left click at X Y until another window of the child's maps (the
                          message);
     click_to_message_ms  the same click until the first DAMAGE report on that window after
                          it mapped: the message is drawn;
     return_to_unmap_ms   Return, once the message has the input focus, until the message's
                          window unmaps.
   Before each step the pointer or the focus is where the step needs it and the launcher
   has let --settle-ms pass, so that hover effects and the focus change are not timed.

   Then WM_DELETE_WINDOW to the toplevel, and, once the program has ended, its exit code,
   the time from the close request to its end, and the CPU time (user and system) and minor
   page faults of its whole run.

   Any failure is reported as {"error": "..."} and exit code 1; the child is then killed. */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static double start_s;
static pid_t child = -1;

static double now_s(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static double elapsed_ms(void) { return (now_s() - start_s) * 1000.0; }

/* Prints the error as the result line, ends the child if it still runs, and exits. */
static void fail(const char *format, ...)
{
    char text[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    for (char *p = text; *p; ++p)
        if (*p == '"' || *p == '\\' || (unsigned char)*p < 0x20)
            *p = ' ';
    printf("{\"error\": \"%s\"}\n", text);
    fflush(stdout);
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, NULL, 0);
    }
    exit(1);
}

/* Windows come and go while the launcher watches them (the program's own, the window
   manager's frames); a request about one that has just gone is not an error here. */
static int ignore_errors(Display *dpy, XErrorEvent *e)
{
    (void)dpy;
    (void)e;
    return 0;
}

static long window_pid(Display *dpy, Window w, Atom net_wm_pid)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = NULL;
    long pid = -1;
    if (XGetWindowProperty(dpy, w, net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != NULL && format == 32 && count == 1)
        pid = (long)*(unsigned long *)data;
    if (data != NULL)
        XFree(data);
    return pid;
}

/* One field of /proc/PID/status in KiB, or -1. */
static long status_kib(pid_t pid, const char *field)
{
    char path[64], line[256];
    size_t n = strlen(field);
    long value = -1;
    FILE *f;
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    f = fopen(path, "r");
    if (f == NULL)
        return -1;
    while (fgets(line, sizeof line, f) != NULL) {
        if (strncmp(line, field, n) == 0 && line[n] == ':') {
            value = strtol(line + n + 1, NULL, 10);
            break;
        }
    }
    fclose(f);
    return value;
}

/* What the launcher watches on the display: every new toplevel from its creation (its
   mapping and its drawing), and the child's windows among them. */
struct display_watch {
    Display *dpy;
    Window root;
    int damage_event;
    Atom net_wm_pid;
    struct pollfd pfd;
};

/* Handles what every phase handles alike: a new toplevel is watched from its creation, so
   that neither its mapping nor its first drawing can be missed. */
static void watch_new_window(const struct display_watch *w, const XEvent *e)
{
    if (e->type == CreateNotify && e->xcreatewindow.parent == w->root && !e->xcreatewindow.override_redirect) {
        XSelectInput(w->dpy, e->xcreatewindow.window, StructureNotifyMask);
        XDamageCreate(w->dpy, e->xcreatewindow.window, XDamageReportRawRectangles);
    }
}

/* Reads and handles the launcher's events until `seconds` have passed. */
static void idle_for(const struct display_watch *w, double seconds)
{
    const double end = now_s() + seconds;
    for (double left; (left = end - now_s()) > 0;) {
        poll((struct pollfd *)&w->pfd, 1, (int)(left * 1000.0) + 1);
        while (XPending(w->dpy) > 0) {
            XEvent e;
            XNextEvent(w->dpy, &e);
            watch_new_window(w, &e);
        }
    }
}

/* Fails when the child has ended or the deadline has passed; `what` names the wait. */
static void check_wait(double deadline_s, long timeout_ms, const char *what)
{
    int status;
    if (waitpid(child, &status, WNOHANG) == child) {
        child = -1;
        fail("the program ended while the launcher waited for %s (status 0x%x)", what, status);
    }
    if (now_s() > deadline_s)
        fail("%s did not happen within %ld ms", what, timeout_ms);
}

/* Whether window `w` or one of its ancestors below the root is `ancestor`. */
static int inside(Display *dpy, Window w, Window ancestor)
{
    while (w != None && w != PointerRoot) {
        Window root, parent, *children = NULL;
        unsigned int count;
        if (w == ancestor)
            return 1;
        if (!XQueryTree(dpy, w, &root, &parent, &children, &count))
            return 0;
        if (children != NULL)
            XFree(children);
        if (parent == root)
            return 0;
        w = parent;
    }
    return 0;
}

/* Clicks at (x, y) of the toplevel's client area, times the message's window until it is
   mapped and drawn, then presses Return once it has the focus and times it until it is
   unmapped. */
static void click_and_dismiss(const struct display_watch *w, Window toplevel, int x, int y, double settle_s,
                              long timeout_ms, double *click_to_map_ms, double *click_to_message_ms,
                              double *return_to_unmap_ms)
{
    Display *dpy = w->dpy;
    int root_x, root_y;
    Window unused;
    if (!XTranslateCoordinates(dpy, toplevel, w->root, x, y, &root_x, &root_y, &unused))
        fail("cannot place the click: the window has gone");
    XTestFakeMotionEvent(dpy, -1, root_x, root_y, CurrentTime);
    XSync(dpy, False);
    idle_for(w, settle_s);

    const double click_s = now_s();
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XFlush(dpy);
    Window message = None;
    double deadline = click_s + (double)timeout_ms / 1000.0;
    while (*click_to_message_ms < 0) {
        while (XPending(dpy) > 0) {
            XEvent e;
            XNextEvent(dpy, &e);
            watch_new_window(w, &e);
            if (e.type == MapNotify && message == None && e.xmap.event == e.xmap.window &&
                e.xmap.window != toplevel) {
                const double at = now_s();
                if (window_pid(dpy, e.xmap.window, w->net_wm_pid) == (long)child) {
                    message = e.xmap.window;
                    *click_to_map_ms = (at - click_s) * 1000.0;
                }
            } else if (e.type == w->damage_event + XDamageNotify && message != None &&
                       ((XDamageNotifyEvent *)&e)->drawable == message) {
                *click_to_message_ms = (now_s() - click_s) * 1000.0;
                break;
            }
        }
        if (*click_to_message_ms >= 0)
            break;
        check_wait(deadline, timeout_ms, message == None ? "the message's window to map after the click"
                                                         : "the message's first frame");
        poll((struct pollfd *)&w->pfd, 1, 50);
    }

    /* Return goes to the window with the input focus, which the window manager gives the
       message once it has mapped it. */
    idle_for(w, settle_s);
    deadline = now_s() + (double)timeout_ms / 1000.0;
    for (;;) {
        Window focus;
        int revert;
        XGetInputFocus(dpy, &focus, &revert);
        if (inside(dpy, focus, message))
            break;
        check_wait(deadline, timeout_ms, "the message to take the input focus");
        idle_for(w, 0.005);
    }
    const KeyCode key = XKeysymToKeycode(dpy, XK_Return);
    const double return_s = now_s();
    XTestFakeKeyEvent(dpy, key, True, CurrentTime);
    XTestFakeKeyEvent(dpy, key, False, CurrentTime);
    XFlush(dpy);
    deadline = return_s + (double)timeout_ms / 1000.0;
    while (*return_to_unmap_ms < 0) {
        while (XPending(dpy) > 0) {
            XEvent e;
            XNextEvent(dpy, &e);
            watch_new_window(w, &e);
            if (e.type == UnmapNotify && e.xunmap.event == message && e.xunmap.window == message) {
                *return_to_unmap_ms = (now_s() - return_s) * 1000.0;
                break;
            }
        }
        if (*return_to_unmap_ms >= 0)
            break;
        check_wait(deadline, timeout_ms, "the message's window to unmap after Return");
        poll((struct pollfd *)&w->pfd, 1, 50);
    }
    idle_for(w, settle_s);
}

int main(int argc, char **argv)
{
    long timeout_ms = 20000, idle_ms = 300, settle_ms = 100;
    const char *title = NULL;
    int click = 0, click_x = 0, click_y = 0;
    int first = 1;
    while (first < argc && strncmp(argv[first], "--", 2) == 0) {
        if (strcmp(argv[first], "--timeout-ms") == 0 && first + 1 < argc)
            timeout_ms = strtol(argv[++first], NULL, 10);
        else if (strcmp(argv[first], "--idle-ms") == 0 && first + 1 < argc)
            idle_ms = strtol(argv[++first], NULL, 10);
        else if (strcmp(argv[first], "--settle-ms") == 0 && first + 1 < argc)
            settle_ms = strtol(argv[++first], NULL, 10);
        else if (strcmp(argv[first], "--title") == 0 && first + 1 < argc)
            title = argv[++first];
        else if (strcmp(argv[first], "--click") == 0 && first + 2 < argc) {
            click = 1;
            click_x = (int)strtol(argv[++first], NULL, 10);
            click_y = (int)strtol(argv[++first], NULL, 10);
        }
        else
            fail("unknown option %s", argv[first]);
        ++first;
    }
    if (first >= argc)
        fail("usage: gtk_launcher [--timeout-ms N] [--idle-ms N] [--settle-ms N] [--title TEXT] [--click X Y] "
             "PROGRAM [ARGUMENT...]");
    if (timeout_ms <= 0 || idle_ms < 0 || settle_ms < 0)
        fail("--timeout-ms wants a positive number, --idle-ms and --settle-ms one not below 0");

    Display *dpy = XOpenDisplay(NULL);
    if (dpy == NULL)
        fail("cannot open the display");
    XSetErrorHandler(ignore_errors);
    int damage_event, damage_error;
    if (!XDamageQueryExtension(dpy, &damage_event, &damage_error))
        fail("the X server has no DAMAGE extension");
    int xtest_event, xtest_error, xtest_major, xtest_minor;
    if (click && !XTestQueryExtension(dpy, &xtest_event, &xtest_error, &xtest_major, &xtest_minor))
        fail("the X server has no XTEST extension");
    const Window root = DefaultRootWindow(dpy);
    const Atom net_wm_pid = XInternAtom(dpy, "_NET_WM_PID", False);
    const Atom wm_protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom wm_delete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    const Atom net_wm_ping = XInternAtom(dpy, "_NET_WM_PING", False);
    const Atom net_wm_name = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    /* New toplevels show up as CreateNotify on the root; a client's ping reply is sent to
       the root with the substructure masks. */
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    /* The program's output goes where the launcher's error output goes, never into the
       result line. */
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    start_s = now_s();
    int rc = posix_spawnp(&child, argv[first], &actions, NULL, argv + first, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        child = -1;
        fail("cannot start %s: %s", argv[first], strerror(rc));
    }

    Window toplevel = None;
    double map_ms = -1, frame_ms = -1, ready_ms = -1;
    long ping_serial = 0;
    int width = 0, height = 0;
    char name[256] = "";
    struct pollfd pfd = {ConnectionNumber(dpy), POLLIN, 0};
    while (ready_ms < 0) {
        while (XPending(dpy) > 0) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == CreateNotify && e.xcreatewindow.parent == root && !e.xcreatewindow.override_redirect) {
                /* Watched from its creation, so that neither its mapping nor its first
                   drawing can be missed. */
                XSelectInput(dpy, e.xcreatewindow.window, StructureNotifyMask);
                XDamageCreate(dpy, e.xcreatewindow.window, XDamageReportRawRectangles);
            } else if (e.type == MapNotify && toplevel == None && e.xmap.event == e.xmap.window &&
                       window_pid(dpy, e.xmap.window, net_wm_pid) == (long)child) {
                map_ms = elapsed_ms();
                toplevel = e.xmap.window;
                XWindowAttributes attributes;
                if (XGetWindowAttributes(dpy, toplevel, &attributes)) {
                    width = attributes.width;
                    height = attributes.height;
                }
                XTextProperty text;
                if (XGetTextProperty(dpy, toplevel, &text, net_wm_name) && text.value != NULL) {
                    if (text.encoding == utf8)
                        snprintf(name, sizeof name, "%s", (const char *)text.value);
                    XFree(text.value);
                }
            } else if (e.type == damage_event + XDamageNotify && toplevel != None && frame_ms < 0 &&
                       ((XDamageNotifyEvent *)&e)->drawable == toplevel) {
                frame_ms = elapsed_ms();
                XEvent ping;
                memset(&ping, 0, sizeof ping);
                ping.xclient.type = ClientMessage;
                ping.xclient.window = toplevel;
                ping.xclient.message_type = wm_protocols;
                ping.xclient.format = 32;
                ping.xclient.data.l[0] = (long)net_wm_ping;
                ping.xclient.data.l[1] = ping_serial = 0x4842 + (long)child;
                ping.xclient.data.l[2] = (long)toplevel;
                XSendEvent(dpy, toplevel, False, NoEventMask, &ping);
                XFlush(dpy);
            } else if (e.type == ClientMessage && e.xclient.window == root && e.xclient.message_type == wm_protocols &&
                       (Atom)e.xclient.data.l[0] == net_wm_ping && e.xclient.data.l[1] == ping_serial &&
                       (Window)e.xclient.data.l[2] == toplevel && frame_ms >= 0) {
                ready_ms = elapsed_ms();
            }
        }
        if (ready_ms >= 0)
            break;
        int status;
        if (waitpid(child, &status, WNOHANG) == child) {
            child = -1;
            fail("the program ended before its window was ready (status 0x%x)", status);
        }
        const double left = (double)timeout_ms - elapsed_ms();
        if (left <= 0)
            fail("no window ready within %ld ms (mapped: %s, drawn: %s)", timeout_ms, map_ms >= 0 ? "yes" : "no",
                 frame_ms >= 0 ? "yes" : "no");
        poll(&pfd, 1, left < 50 ? (int)left + 1 : 50);
    }
    if (title != NULL && strcmp(title, name) != 0)
        fail("the mapped window is titled '%s', not '%s'", name, title);

    /* Idle: the launcher keeps reading its events but asks nothing of the program. */
    const double idle_end = now_s() + (double)idle_ms / 1000.0;
    for (double left; (left = idle_end - now_s()) > 0;) {
        poll(&pfd, 1, (int)(left * 1000.0) + 1);
        while (XPending(dpy) > 0) {
            XEvent e;
            XNextEvent(dpy, &e);
        }
    }
    const long hwm = status_kib(child, "VmHWM"), rss = status_kib(child, "VmRSS"),
               anon = status_kib(child, "RssAnon");
    if (hwm < 0)
        fail("cannot read /proc/%d/status", (int)child);

    double click_to_map_ms = -1, click_to_message_ms = -1, return_to_unmap_ms = -1;
    if (click) {
        const struct display_watch watch = {dpy, root, damage_event, net_wm_pid, {ConnectionNumber(dpy), POLLIN, 0}};
        click_and_dismiss(&watch, toplevel, click_x, click_y, (double)settle_ms / 1000.0, timeout_ms,
                          &click_to_map_ms, &click_to_message_ms, &return_to_unmap_ms);
    }

    XEvent close;
    memset(&close, 0, sizeof close);
    close.xclient.type = ClientMessage;
    close.xclient.window = toplevel;
    close.xclient.message_type = wm_protocols;
    close.xclient.format = 32;
    close.xclient.data.l[0] = (long)wm_delete;
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, toplevel, False, NoEventMask, &close);
    XFlush(dpy);
    const double close_s = now_s();
    int status = 0;
    struct rusage usage;
    for (;;) {
        const pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
            fail("wait4: %s", strerror(errno));
        if (now_s() - close_s > (double)timeout_ms / 1000.0)
            fail("the program did not end within %ld ms of WM_DELETE_WINDOW", timeout_ms);
        struct timespec pause = {0, 2000000};
        nanosleep(&pause, NULL);
    }
    const double exit_ms = (now_s() - close_s) * 1000.0;
    child = -1;
    const int exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const double cpu_ms = (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                          (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    printf("{\"map_ms\": %.3f, \"frame_ms\": %.3f, \"ready_ms\": %.3f, \"vmhwm_kib\": %ld, \"vmrss_kib\": %ld, "
           "\"rssanon_kib\": %ld, \"width\": %d, \"height\": %d, \"title\": \"%s\", \"close_to_exit_ms\": %.3f, "
           "\"cpu_ms\": %.3f, \"minor_faults\": %ld, \"exit_code\": %d",
           map_ms, frame_ms, ready_ms, hwm, rss, anon, width, height, name, exit_ms, cpu_ms, usage.ru_minflt, exit_code);
    if (click)
        printf(", \"click_to_map_ms\": %.3f, \"click_to_message_ms\": %.3f, \"return_to_unmap_ms\": %.3f",
               click_to_map_ms, click_to_message_ms, return_to_unmap_ms);
    printf("}\n");
    XCloseDisplay(dpy);
    return 0;
}
