// The replay on GTK 3, on X11 and in a Wayland session. What a person sees is read from GTK's
// own widgets, walked from its list of toplevels: titles, visibility, sensitivity,
// allocations, the focus chain and the focus, which window is active, and the message
// dialogs' text and parents. A person's input is GDK events put on GDK's own queue, which
// GTK dispatches as it does the desktop's: held by an open dialog's grab, refused by what is
// insensitive. A click and a key go to a window a person first activates, as a window
// manager does on a click: on X11 by the same request a task bar makes. No Wayland client
// may activate a window; with HB_REPLAY_ACTIVATION=ask in its environment the replay asks
// whoever reads its output to click the window's title bar where no other window covers it,
// a line
//   @activate X Y WIDTH TITLE
// for the WIDTH pixels of the title bar to the right of (X, Y) in the window's surface; it
// reads one line from its standard input once the click is made, and then waits until the
// compositor has activated the window.

#include <gtk/gtk.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "replay.h"
#include "toolkit/application.h"

// Last: the X headers define macros (None, Bool, Status) that nothing above should meet.
#include <X11/Xatom.h>
#include <gdk/gdkx.h>

using toolkit::TBounds;
using toolkit::TControl;
using toolkit::TForm;
using namespace sequences;

namespace replay {
namespace {

// How long a person waits for the window manager to activate a window before acting on it,
// and, while a message holds every window, for it to do anything at all.
constexpr gint64 kActivationMicroseconds = 1000000;
constexpr gint64 kHeldActivationMicroseconds = 250000;
// How far above the client area a person clicks the title bar GTK draws on Wayland.
constexpr int kTitleBarPoint = 12;

// The toplevels GTK has, each looked at as long as the list lives (not referenced: nothing
// may run program code meanwhile).
class Toplevels {
 public:
  Toplevels() : list_(gtk_window_list_toplevels()) {}
  ~Toplevels() { g_list_free(list_); }
  Toplevels(const Toplevels&) = delete;
  Toplevels& operator=(const Toplevels&) = delete;
  std::vector<GtkWindow*> All() const {
    std::vector<GtkWindow*> all;
    for (GList* w = list_; w != nullptr; w = w->next) all.push_back(GTK_WINDOW(w->data));
    return all;
  }

 private:
  GList* list_;
};

bool IsMessage(GtkWindow* window) { return GTK_IS_MESSAGE_DIALOG(window); }

// A form's window: a normal toplevel, not a dialog, whose one child is its client area.
bool IsFormWindow(GtkWindow* window) {
  return gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL && !GTK_IS_DIALOG(window) &&
         GTK_IS_CONTAINER(gtk_bin_get_child(GTK_BIN(window)));
}

GtkWidget* ClientArea(GtkWindow* window) { return gtk_bin_get_child(GTK_BIN(window)); }

std::string Title(GtkWindow* window) {
  const char* title = gtk_window_get_title(window);
  return title != nullptr ? title : "";
}

// The client area's children in the order Tab goes through them (GTK's focus chain), then
// any child the chain leaves out.
std::vector<GtkWidget*> Controls(GtkWidget* client) {
  std::vector<GtkWidget*> controls;
  GList* chain = nullptr;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  const bool ordered = gtk_container_get_focus_chain(GTK_CONTAINER(client), &chain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (ordered) {
    for (GList* c = chain; c != nullptr; c = c->next) controls.push_back(GTK_WIDGET(c->data));
    g_list_free(chain);
  }
  GList* children = gtk_container_get_children(GTK_CONTAINER(client));
  for (GList* c = children; c != nullptr; c = c->next) {
    bool listed = false;
    for (GtkWidget* w : controls) listed = listed || w == c->data;
    if (!listed) controls.push_back(GTK_WIDGET(c->data));
  }
  g_list_free(children);
  return controls;
}

// A label's text as the toolkit writes a caption: GTK's "_" before the access key becomes
// "&", "__" a "_", and a literal "&" is doubled.
std::string Caption(GtkLabel* label) {
  const char* text = gtk_label_get_label(label);
  const bool mnemonic = gtk_label_get_use_underline(label);
  std::string caption;
  for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c) {
    if (*c == '&') {
      caption += "&&";
    } else if (*c == '_' && mnemonic && c[1] != '\0') {
      ++c;
      caption += *c == '_' ? "_" : std::string("&") + *c;
    } else {
      caption += *c;
    }
  }
  return caption;
}

SeenControl See(GtkWidget* widget, GtkWidget* client) {
  SeenControl seen;
  seen.kind = GTK_IS_CHECK_BUTTON(widget) ? "check box"
              : GTK_IS_BUTTON(widget)     ? "button"
              : GTK_IS_LABEL(widget)      ? "label"
                                          : G_OBJECT_TYPE_NAME(widget);
  if (GTK_IS_CHECK_BUTTON(widget))
    seen.state = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)) ? "checked" : "unchecked";
  GtkWidget* label = GTK_IS_BIN(widget) ? gtk_bin_get_child(GTK_BIN(widget)) : widget;
  if (GTK_IS_LABEL(label)) seen.text = Caption(GTK_LABEL(label));
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  gtk_widget_translate_coordinates(widget, client, 0, 0, &seen.left, &seen.top);
  seen.width = allocation.width;
  seen.height = allocation.height;
  seen.shown = gtk_widget_is_visible(widget) != FALSE;
  // Its own state: GTK draws every control of an insensitive window insensitive too, which
  // the window's own line says.
  seen.enabled = gtk_widget_get_sensitive(widget) != FALSE;
  return seen;
}

GdkDevice* Pointer() { return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())); }
GdkDevice* Keyboard() {
  return gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default()));
}

// Puts an event on GDK's queue, to be dispatched in turn as the desktop's own are.
void Put(GdkEvent* event, GdkDevice* device) {
  gdk_event_set_device(event, device);
  gdk_event_set_source_device(event, device);
  gdk_event_put(event);
  gdk_event_free(event);
}

// A person at GTK.
class GtkPerson : public Person {
 public:
  bool Waiting() const { return waiting_; }

  void Click(TControl& control) override {
    const TForm* form = control.Parent();
    // Nothing is on the screen to be clicked unless the program shows it.
    if (form == nullptr || !form->Visible() || !control.Visible()) return;
    GtkWindow* window = WindowOf(*form);
    if (window == nullptr) return;
    // Nor where the window clips it away, outside its client area.
    const TBounds b = control.ShownBounds();
    const int x = b.Left + b.Width / 2, y = b.Top + b.Height / 2;
    GtkAllocation client;
    gtk_widget_get_allocation(ClientArea(window), &client);
    if (x < 0 || y < 0 || x >= client.width || y >= client.height) return;
    Activate(window);
    ClickAt(window, x, y);
  }
  void PressTab(TForm& form) override { KeyOn(form, GDK_KEY_Tab, static_cast<GdkModifierType>(0)); }
  void PressSpace(TForm& form) override { KeyOn(form, GDK_KEY_space, static_cast<GdkModifierType>(0)); }
  void PressReturn(TForm& form) override { KeyOn(form, GDK_KEY_Return, static_cast<GdkModifierType>(0)); }
  void PressAccessKey(TForm& form, char key) override {
    KeyOn(form, gdk_keyval_to_lower(gdk_unicode_to_keyval(static_cast<guint32>(key))), GDK_MOD1_MASK);
  }
  // The window manager's (or, on Wayland, GTK's own title bar's) close request.
  void CloseBox(TForm& form) override {
    if (!form.Visible()) return;
    if (GtkWindow* window = WindowOf(form)) Delete(window);
  }
  // What a session manager does at the end of the session.
  void EndSession() override { raise(SIGTERM); }
  void Answer(int how) override {
    GtkWindow* message = OpenMessage();
    if (message == nullptr) return;
    if (how == 2) {
      Delete(message);
      return;
    }
    std::vector<GtkWidget*> buttons;
    FindButtons(GTK_WIDGET(message), buttons);
    if (!buttons.empty()) gtk_button_clicked(GTK_BUTTON(how == 0 ? buttons.front() : buttons.back()));
  }

 private:
  // The shown window titled as the form is: how a person tells the program's windows apart.
  static GtkWindow* WindowOf(const TForm& form) {
    const Toplevels toplevels;
    for (GtkWindow* w : toplevels.All()) {
      if (IsFormWindow(w) && gtk_widget_get_visible(GTK_WIDGET(w)) && Title(w) == form.Caption()) return w;
    }
    return nullptr;
  }

  static GtkWindow* OpenMessage() {
    const Toplevels toplevels;
    for (GtkWindow* w : toplevels.All()) {
      if (IsMessage(w) && gtk_widget_get_visible(GTK_WIDGET(w))) return w;
    }
    return nullptr;
  }

  static void FindButtons(GtkWidget* widget, std::vector<GtkWidget*>& buttons) {
    if (GTK_IS_BUTTON(widget) && gtk_widget_is_visible(widget)) {
      buttons.push_back(widget);
      return;
    }
    if (!GTK_IS_CONTAINER(widget)) return;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* c = children; c != nullptr; c = c->next) FindButtons(GTK_WIDGET(c->data), buttons);
    g_list_free(children);
  }

  // Asks the window manager to activate the window as a task bar does for a person (source
  // 2 of _NET_ACTIVE_WINDOW), or, on Wayland, whoever reads the replay's output to click its
  // title bar, and waits until it has. The event loop runs meanwhile; the replay's own timer
  // waits for it.
  void Activate(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    if (gdk == nullptr || gtk_window_is_active(window)) return;
    GtkWindow* before = ActiveToplevel();
    if (GDK_IS_X11_WINDOW(gdk)) {
      RequestActivation(gdk);
    } else if (g_strcmp0(g_getenv("HB_REPLAY_ACTIVATION"), "ask") == 0) {
      AskForActivation(window);
    } else {
      return;
    }
    // The window manager may give the keyboard to another window instead (the message that
    // holds this one), or, while a message holds every window, to none: a person then goes
    // on after a moment.
    waiting_ = true;
    const gint64 until = g_get_monotonic_time() +
                         (OpenMessage() != nullptr ? kHeldActivationMicroseconds : kActivationMicroseconds);
    for (GtkWindow* active = before;
         !gtk_window_is_active(window) && (active == before || active == nullptr) &&
         g_get_monotonic_time() < until;
         active = ActiveToplevel()) {
      g_main_context_iteration(nullptr, TRUE);
    }
    waiting_ = false;
  }

  static void RequestActivation(GdkWindow* gdk) {
    GdkDisplay* display = gdk_window_get_display(gdk);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = GDK_WINDOW_XID(gdk);
    request.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(display, "_NET_ACTIVE_WINDOW");
    request.xclient.format = 32;
    request.xclient.data.l[0] = 2;
    request.xclient.data.l[1] = static_cast<long>(gdk_x11_get_server_time(gdk));
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    XSendEvent(xdisplay, DefaultRootWindow(xdisplay), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(xdisplay);
  }

  // A line through the title bar GTK draws above the client area, in the surface's pixels.
  static void AskForActivation(GtkWindow* window) {
    int x = 0, y = 0;
    GtkWidget* client = ClientArea(window);
    gtk_widget_translate_coordinates(client, GTK_WIDGET(window), 0, 0, &x, &y);
    std::printf("@activate %d %d %d %s\n", x, y - kTitleBarPoint, gtk_widget_get_allocated_width(client),
                Title(window).c_str());
    std::fflush(stdout);
    char done[16];
    if (std::fgets(done, sizeof done, stdin) == nullptr) return;  // nobody to ask: the click is not made
  }

  // The program's window that has the keyboard, a message's too, or null.
  static GtkWindow* ActiveToplevel() {
    const Toplevels toplevels;
    for (GtkWindow* w : toplevels.All()) {
      if (gtk_window_is_active(w)) return w;
    }
    return nullptr;
  }

  // A click of the first button at a point of the window's client area: on the input window
  // there (a button's), or on the client area itself where nothing takes clicks.
  static void ClickAt(GtkWindow* window, int x, int y) {
    GtkWidget* client = ClientArea(window);
    GdkWindow* target =
        GTK_IS_LAYOUT(client) ? gtk_layout_get_bin_window(GTK_LAYOUT(client)) : gtk_widget_get_window(client);
    if (target == nullptr) return;
    // Children are listed topmost first.
    for (GList* c = gdk_window_peek_children(target); c != nullptr; c = c->next) {
      GdkWindow* child = GDK_WINDOW(c->data);
      int cx = 0, cy = 0, cw = 0, ch = 0;
      gdk_window_get_geometry(child, &cx, &cy, &cw, &ch);
      if (gdk_window_is_visible(child) && x >= cx && x < cx + cw && y >= cy && y < cy + ch) {
        target = child;
        x -= cx;
        y -= cy;
        break;
      }
    }
    Crossing(GDK_ENTER_NOTIFY, target, x, y);
    Button(GDK_BUTTON_PRESS, target, x, y);
    Button(GDK_BUTTON_RELEASE, target, x, y);
    Crossing(GDK_LEAVE_NOTIFY, target, x, y);
  }

  static void Crossing(GdkEventType type, GdkWindow* target, int x, int y) {
    GdkEvent* event = gdk_event_new(type);
    event->crossing.window = GDK_WINDOW(g_object_ref(target));
    event->crossing.time = GDK_CURRENT_TIME;
    event->crossing.x = x;
    event->crossing.y = y;
    int rootX = 0, rootY = 0;
    gdk_window_get_root_coords(target, x, y, &rootX, &rootY);
    event->crossing.x_root = rootX;
    event->crossing.y_root = rootY;
    event->crossing.mode = GDK_CROSSING_NORMAL;
    event->crossing.detail = GDK_NOTIFY_NONLINEAR;
    Put(event, Pointer());
  }

  static void Button(GdkEventType type, GdkWindow* target, int x, int y) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(target));
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    int rootX = 0, rootY = 0;
    gdk_window_get_root_coords(target, x, y, &rootX, &rootY);
    event->button.x_root = rootX;
    event->button.y_root = rootY;
    event->button.button = 1;
    event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
    Put(event, Pointer());
  }

  // A key pressed and released while the form's window has the keyboard.
  void KeyOn(const TForm& form, guint keyval, GdkModifierType modifiers) {
    if (!form.Visible()) return;
    GtkWindow* window = WindowOf(form);
    if (window == nullptr) return;
    Activate(window);
    GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(window));
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (target == nullptr ||
        !gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval,
                                           &keys, &count)) {
      return;
    }
    for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* event = gdk_event_new(type);
      event->key.window = GDK_WINDOW(g_object_ref(target));
      event->key.time = GDK_CURRENT_TIME;
      event->key.state = modifiers;
      event->key.keyval = keyval;
      event->key.string = g_strdup("");
      event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
      event->key.group = static_cast<guint8>(keys[0].group);
      Put(event, Keyboard());
    }
    g_free(keys);
  }

  static void Delete(GtkWindow* window) {
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
    Put(event, Pointer());
  }

  bool waiting_ = false;
};

class GtkSystem : public System {
 public:
  ~GtkSystem() override {
    if (timer_ != 0) g_source_remove(timer_);
  }
  sequences::Person& User() override { return person_; }

  void After(int milliseconds, void (*tick)()) override {
    tick_ = tick;
    if (timer_ != 0) g_source_remove(timer_);
    timer_ = g_timeout_add(static_cast<guint>(milliseconds), &GtkSystem::OnTimer, this);
  }

  bool Settled() override {
    if (g_main_context_pending(nullptr)) return false;
    // A round trip: what the display server sent in answer to everything the program has
    // sent so far is in, and pending if it changes anything. On Wayland weston activates a
    // window as it maps it, and a loaded machine may take longer over that than the screen
    // takes to look settled.
    gdk_display_sync(gdk_display_get_default());
    if (g_main_context_pending(nullptr)) return false;
    const Toplevels toplevels;
    for (GtkWindow* w : toplevels.All()) {
      if (gtk_widget_get_visible(GTK_WIDGET(w)) && !gtk_widget_get_mapped(GTK_WIDGET(w))) return false;
    }
    return WindowManagerCaughtUp(toplevels);
  }

  sequences::Screen Look() override {
    sequences::Screen screen;
    const Toplevels toplevels;
    for (GtkWindow* w : toplevels.All()) {
      if (IsMessage(w)) {
        if (!gtk_widget_get_visible(GTK_WIDGET(w))) continue;
        gchar* text = nullptr;
        g_object_get(w, "text", &text, nullptr);
        GtkWindow* owner = gtk_window_get_transient_for(w);
        screen.dialogs.push_back({text != nullptr ? text : "", owner != nullptr ? Title(owner) : ""});
        g_free(text);
        if (gtk_window_is_active(w)) screen.active = "dialog";
        continue;
      }
      if (!IsFormWindow(w)) continue;
      GtkWidget* client = ClientArea(w);
      GtkAllocation allocation;
      gtk_widget_get_allocation(client, &allocation);
      SeenWindow window{Title(w),
                        gtk_widget_is_visible(GTK_WIDGET(w)) != FALSE,
                        gtk_widget_is_sensitive(GTK_WIDGET(w)) != FALSE,
                        allocation.width,
                        allocation.height,
                        {}};
      const std::vector<GtkWidget*> controls = Controls(client);
      for (GtkWidget* c : controls) window.controls.push_back(See(c, client));
      if (gtk_window_is_active(w)) {
        screen.active = window.title;
        GtkWidget* focus = gtk_window_get_focus(w);
        for (std::size_t i = 0; i < controls.size(); ++i) {
          if (controls[i] == focus) screen.focus = static_cast<int>(i);
        }
      }
      screen.windows.push_back(std::move(window));
    }
    return screen;
  }

 private:
  // On X11, whether the window manager has done what the windows' changes ask of it, and
  // GTK has heard of it: it manages every shown window (it has set its WM_STATE), and the
  // window it says is active (_NET_ACTIVE_WINDOW on the root window) is the one GTK says is.
  // It decides these as it takes each window on, or sees one go, so a window just shown or
  // hidden is not looked at before the window manager has answered for it.
  static bool WindowManagerCaughtUp(const Toplevels& toplevels) {
    GdkDisplay* display = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(display)) return true;
    Window active = None;
    Window seen = None;
    std::vector<Window> shown;
    for (GtkWindow* w : toplevels.All()) {
      GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
      if (gdk == nullptr || !gtk_widget_get_visible(GTK_WIDGET(w))) continue;
      if (!HasProperty(display, GDK_WINDOW_XID(gdk), "WM_STATE")) return false;
      shown.push_back(GDK_WINDOW_XID(gdk));
      if (gtk_window_is_active(w)) seen = GDK_WINDOW_XID(gdk);
    }
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(xdisplay, DefaultRootWindow(xdisplay),
                           gdk_x11_get_xatom_by_name_for_display(display, "_NET_ACTIVE_WINDOW"), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &left, &value) == Success &&
        value != nullptr) {
      if (count == 1 && format == 32) active = *reinterpret_cast<Window*>(value);
      XFree(value);
    }
    // A window manager may go on naming a window it no longer shows (the last shown window
    // hidden, the keyboard nowhere): that is no window a person could type into.
    if (std::find(shown.begin(), shown.end(), active) == shown.end()) active = None;
    return active == seen;
  }

  static bool HasProperty(GdkDisplay* display, Window window, const char* name) {
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* value = nullptr;
    gdk_x11_display_error_trap_push(display);
    const int got = XGetWindowProperty(xdisplay, window, gdk_x11_get_xatom_by_name_for_display(display, name),
                                       0, 0, False, AnyPropertyType, &type, &format, &count, &left, &value);
    gdk_x11_display_error_trap_pop_ignored(display);
    if (value != nullptr) XFree(value);
    return got == Success && type != None;
  }

  static gboolean OnTimer(gpointer data) {
    auto* self = static_cast<GtkSystem*>(data);
    self->timer_ = 0;
    // A person waiting for a window to be activated runs the event loop; the replay's next
    // step waits for them.
    if (self->person_.Waiting()) {
      self->After(1, self->tick_);
    } else {
      self->tick_();
    }
    return G_SOURCE_REMOVE;
  }

  GtkPerson person_;
  void (*tick_)() = nullptr;
  guint timer_ = 0;
};

}  // namespace

std::unique_ptr<System> MakeSystem() { return std::make_unique<GtkSystem>(); }

}  // namespace replay
