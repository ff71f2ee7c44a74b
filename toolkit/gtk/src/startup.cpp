// The GTK 3 back-end's start-up, event loop and resources: the process as Linux reports
// it, the desktop's resolution, the program's GResource bundle (its stored descriptions,
// its icon and its application id) and the GLib main loop.

#include <cmath>
#include <cstdio>

#include "native.h"
#include "program_resources.h"
#include "toolkit/debuglog.h"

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

}  // namespace

ResourceBundle::ResourceBundle() { toolkit_program_register_resource(); }
ResourceBundle::~ResourceBundle() { toolkit_program_unregister_resource(); }

GtkBackend::GtkBackend() {
  AddButton(controls_);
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
  debuglog::Write("desktop resolution " + std::to_string(dpi_));
  debuglog::Write("display " + std::string(G_OBJECT_TYPE_NAME(gdk_display_get_default())));
}

GtkBackend::~GtkBackend() {
  while (!windows_.empty()) DestroyWindow(windows_.begin());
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
