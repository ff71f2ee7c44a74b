// The GTK 3 back-end's start-up, event loop and resources: the process as Linux reports
// it, the desktop's resolution, the program's GResource bundle (its stored descriptions,
// its icon and its application id) and the GLib main loop.

#include <glib-unix.h>
#include <signal.h>

#include <cmath>
#include <cstdio>
#include <iterator>

#include "native.h"
#include "program_resources.h"
#include "toolkit/application.h"
#include "toolkit/debuglog.h"

// Last: the X headers define macros (None, Bool, Status) that nothing above should meet.
#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <wayland-client.h>

namespace toolkit {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

std::string ExecutablePath() {
  const gtk::GText path(g_file_read_link("/proc/self/exe", nullptr));
  return path != nullptr ? path.get() : std::string();
}

std::string EnvironmentVariable(const std::string& name) {
  const char* value = g_getenv(name.c_str());
  return value != nullptr ? value : "";
}

// File names are bytes on Linux: the name is used as it was given.
std::FILE* OpenFileForAppending(const std::string& path) { return std::fopen(path.c_str(), "a"); }

std::unique_ptr<Backend> CreateBackend() { return std::make_unique<gtk::GtkBackend>(); }

}  // namespace toolkit

namespace toolkit::gtk {
namespace {

// Where the build puts the program's resources in its bundle.
const char kDescriptionPath[] = "/toolkit/descriptions/";
const char kIconPath[] = "/toolkit/icons/";
const char kApplicationIdPath[] = "/toolkit/application-id";

// GTK's themes give buttons minimum sizes and padding that would make them larger than
// the layout says; our own controls are exactly their rectangle, and their labels are
// centred and ellipsized rather than allowed to widen them.
const char kControlCss[] = "button.toolkit-control { min-width: 0; min-height: 0; padding: 0 2px; }";

// Signals that ask a desktop program to end: the session manager's at logout (and kill's),
// the one a program gets when the terminal that started it closes, and Ctrl+C there.
struct EndSignal {
  int number;
  const char* name;
};
const EndSignal kEndSignals[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}};

// The id that names the program to the desktop: its desktop entry, its icon and its
// windows share it. GTK gives it to Wayland as the toplevels' app id and to X11 as their
// WM_CLASS, so that the shell finds the entry's name and icon for the windows.
std::string ApplicationId() {
  const GBytesPtr bytes(g_resources_lookup_data(kApplicationIdPath, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
  if (bytes == nullptr) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  std::string id(data, size);
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

// A display variable as the start saw it, for the message of a start without a desktop.
std::string DisplayVariable(const char* variable) {
  const char* value = g_getenv(variable);
  return std::string(variable) + (value != nullptr && *value != '\0' ? "=" + std::string(value) : " unset");
}

// The display the program runs on, for the message if it goes away; GDK keeps the name for
// as long as the display is open.
const char* displayName = "";

// The X server or the Wayland compositor ended under the program. GTK cannot go on, nor
// can anything be freed through it: the program says so in one line and ends at once, with
// the exit code of a start that found no display.
[[noreturn]] void DisplayLost() {
  const std::string line =
      std::string("lost the connection to the display ") + displayName + "; the program ends";
  debuglog::Write(line);
  std::fputs((line + "\n").c_str(), stderr);
  std::_Exit(kUnhandledErrorExitCode);
}

// Xlib calls this when the connection breaks; it must not return.
int OnXConnectionLost(Display*) { DisplayLost(); }

// The compositor's end hangs up the connection: this watch, of a higher priority than
// GDK's own source on the same connection, sees it before GDK tries to read from it.
gboolean OnWaylandConnectionLost(gint, GIOCondition, gpointer) { DisplayLost(); }

}  // namespace

ResourceBundle::ResourceBundle() { toolkit_program_register_resource(); }
ResourceBundle::~ResourceBundle() { toolkit_program_unregister_resource(); }

GtkBackend::GtkBackend() {
  AddControls(controls_);
  const std::string id = ApplicationId();
  if (!id.empty()) g_set_prgname(id.c_str());
  // GTK tries Wayland first (WAYLAND_DISPLAY, or wayland-0 when it is unset), then X11,
  // unless GDK_BACKEND says otherwise.
  if (!gtk_init_check(nullptr, nullptr)) {
    throw Exception("cannot open a display: tried Wayland (" + DisplayVariable("WAYLAND_DISPLAY") +
                    ") and X11 (" + DisplayVariable("DISPLAY") + ", " + DisplayVariable("GDK_BACKEND") +
                    "); the program needs a graphical desktop");
  }
  if (!id.empty()) gdk_set_program_class(id.c_str());
  GdkScreen* screen = gdk_screen_get_default();
  const double resolution = screen != nullptr ? gdk_screen_get_resolution(screen) : -1.0;
  dpi_ = resolution > 0 ? static_cast<int>(std::lround(resolution)) : 0;
  css_.reset(gtk_css_provider_new());
  gtk_css_provider_load_from_data(css_.get(), kControlCss, -1, nullptr);
  loop_.reset(g_main_loop_new(nullptr, FALSE));
  WatchEndSignals();
  WatchDisplay();
  FollowColorScheme();
  debuglog::Write("desktop resolution " + std::to_string(dpi_));
  debuglog::Write("display " + std::string(G_OBJECT_TYPE_NAME(gdk_display_get_default())));
}

GtkBackend::~GtkBackend() {
  StopFollowingColorScheme();
  for (const SignalWatch& watch : signals_) {
    if (watch.source != 0) g_source_remove(watch.source);
  }
  if (displayWatch_ != 0) g_source_remove(displayWatch_);
  while (!windows_.empty()) DestroyFormWindow(windows_.begin());
}

// The signals are delivered on the main loop, and inside a dialog's loop too, never in a
// signal handler, so that the program ends as from its close box. A signal its parent left
// ignored (nohup, a background job of a script) stays ignored, as command-line programs
// leave it.
void GtkBackend::WatchEndSignals() {
  static_assert(std::size(kEndSignals) == std::size(decltype(signals_){}));
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
    struct sigaction current {};
    if (sigaction(kEndSignals[i].number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    signals_[i].backend = this;
    signals_[i].name = kEndSignals[i].name;
    signals_[i].source = g_unix_signal_add(kEndSignals[i].number, &GtkBackend::OnEndSignal, &signals_[i]);
  }
}

void GtkBackend::WatchDisplay() {
  GdkDisplay* display = gdk_display_get_default();
  if (display != nullptr) displayName = gdk_display_get_name(display);
  if (GDK_IS_X11_DISPLAY(display)) {
    XSetIOErrorHandler(&OnXConnectionLost);
  } else if (GDK_IS_WAYLAND_DISPLAY(display)) {
    const int fd = wl_display_get_fd(gdk_wayland_display_get_wl_display(display));
    GSource* watch = g_unix_fd_source_new(fd, static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR));
    g_source_set_priority(watch, G_PRIORITY_HIGH);
    g_source_set_callback(watch, G_SOURCE_FUNC(&OnWaylandConnectionLost), nullptr, nullptr);
    displayWatch_ = g_source_attach(watch, nullptr);
    g_source_unref(watch);
  }
}

gboolean GtkBackend::OnEndSignal(gpointer data) {
  const auto* watch = static_cast<const SignalWatch*>(data);
  watch->backend->EndSession(watch->name);
  return G_SOURCE_CONTINUE;
}

void GtkBackend::EndSession(const char* why) {
  // The program's only dialogs are the ones it runs (ShowDialog): each returns as closed
  // without a button once control is back in its loop, and the core ends the program after
  // the last has returned.
  const GListPtr toplevels(gtk_window_list_toplevels());
  for (GList* w = toplevels.get(); w != nullptr; w = w->next) {
    if (GTK_IS_DIALOG(w->data)) gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_DELETE_EVENT);
  }
  DeliverEndSession(why);
}

std::optional<std::vector<std::uint8_t>> GtkBackend::FindDescription(std::string_view name) const {
  // The name comes from a class name; anything else could reach outside the folder.
  for (const char c : name) {
    if (!g_ascii_isalnum(c) && c != '_') return std::nullopt;
  }
  const std::string path = kDescriptionPath + std::string(name);
  const GBytesPtr bytes(g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
  if (bytes == nullptr) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes.get(), &size));
  return std::vector<std::uint8_t>(data, data + size);
}

void GtkBackend::InitializeApplication() {
  // Every size of the icon group becomes the default icon of every window, so that the
  // window manager and the task switcher can pick the size they draw.
  const GTextList names(g_resources_enumerate_children(kIconPath, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
  GList* icons = nullptr;
  for (gchar** name = names.get(); name != nullptr && *name != nullptr; ++name) {
    const std::string path = kIconPath + std::string(*name);
    GdkPixbuf* icon = gdk_pixbuf_new_from_resource(path.c_str(), nullptr);
    if (icon != nullptr) icons = g_list_append(icons, icon);
  }
  debuglog::Write(icons != nullptr ? "application icon " + std::to_string(g_list_length(icons)) + " sizes"
                                   : "application icon missing");
  gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
}

void GtkBackend::RunEventLoop() {
  if (!terminated_) g_main_loop_run(loop_.get());
}

void GtkBackend::Terminate() {
  terminated_ = true;
  g_main_loop_quit(loop_.get());
}

}  // namespace toolkit::gtk
