// The Linux back-end on GTK 3: one toplevel window per form with its buttons placed at
// their exact positions, the GLib main loop, GTK message dialogs, and the program's
// resources from its GResource bundle.

#include <gtk/gtk.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "program_resources.h"
#include "toolkit/application.h"
#include "toolkit/backend.h"
#include "toolkit/controls.h"

namespace toolkit::gtk {
namespace {

// Where the build puts the program's resources in its bundle.
const char kDescriptionPath[] = "/toolkit/descriptions/";
const char kIconPath[] = "/toolkit/icons/";

// GTK's themes give buttons minimum sizes and padding that would make them larger than
// the layout says; our own controls are exactly their rectangle, and their labels are
// centred and ellipsized rather than allowed to widen them.
const char kControlCss[] = "button.toolkit-control { min-width: 0; min-height: 0; padding: 0 2px; }";

// Owning wrappers for GLib's reference-counted and allocated objects.
template <class T, void (*Free)(T*)>
struct GLibFree {
  void operator()(T* object) const { Free(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GLibFree<void, g_object_unref>>;
using GText = std::unique_ptr<gchar, GLibFree<void, g_free>>;
using GTextList = std::unique_ptr<gchar*, GLibFree<gchar*, g_strfreev>>;
using GBytesPtr = std::unique_ptr<GBytes, GLibFree<GBytes, g_bytes_unref>>;
using GErrorPtr = std::unique_ptr<GError, GLibFree<GError, g_error_free>>;
using GMainLoopPtr = std::unique_ptr<GMainLoop, GLibFree<GMainLoop, g_main_loop_unref>>;

// The command line as the kernel recorded it: arguments separated by NUL bytes.
std::vector<std::string> CommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < all.size()) {
    const std::size_t end = all.find('\0', start);
    arguments.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return arguments;
}

// The argument after "--debug-log=" on the command line, if there is one.
std::string DebugLogFromCommandLine() {
  const std::string option = "--debug-log=";
  for (const std::string& argument : CommandLine()) {
    if (argument.compare(0, option.size(), option) == 0) return argument.substr(option.size());
  }
  return {};
}

// A log file opened on the first line written, so that no file appears unless asked for.
class LogFile {
 public:
  explicit LogFile(std::string path) : path_(std::move(path)) {}
  ~LogFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  void Write(std::string_view line) {
    if (file_ == nullptr) {
      file_ = std::fopen(path_.c_str(), "a");
      if (file_ == nullptr) return;
    }
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
  }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

// Dialog buttons as GTK shows them; a button's response id is its place in this table
// plus one, so that GTK's own negative ids never collide with ours.
struct ButtonFace {
  DialogButton button;
  const char* label;
};

const ButtonFace kButtonFaces[] = {
    {DialogButton::OK, "_OK"},       {DialogButton::Cancel, "_Cancel"}, {DialogButton::Abort, "_Abort"},
    {DialogButton::Retry, "_Retry"}, {DialogButton::Ignore, "_Ignore"}, {DialogButton::Yes, "_Yes"},
    {DialogButton::No, "_No"},
};

int ResponseOf(DialogButton button) {
  for (std::size_t i = 0; i < std::size(kButtonFaces); ++i) {
    if (kButtonFaces[i].button == button) return static_cast<int>(i) + 1;
  }
  return GTK_RESPONSE_NONE;
}

GtkMessageType MessageTypeOf(DialogKind kind) {
  switch (kind) {
    case DialogKind::Warning:
      return GTK_MESSAGE_WARNING;
    case DialogKind::Error:
      return GTK_MESSAGE_ERROR;
    case DialogKind::Information:
      return GTK_MESSAGE_INFO;
    case DialogKind::Confirmation:
      return GTK_MESSAGE_QUESTION;
    case DialogKind::Plain:
      break;
  }
  return GTK_MESSAGE_OTHER;
}

// The core writes line breaks as CR LF; GTK's labels break lines at LF alone.
std::string UnixLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// A CSS string literal holding `text`, which may be any font name.
std::string CssString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n' || c == '\r') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out + '"';
}

// The rules that give a control its own font, or nothing when it has none. A height below
// zero is the size of the characters, above zero the height of the line they stand in;
// CSS knows the first, and the second is near enough for a label.
std::string FontCss(const TFont& font) {
  std::string rules;
  if (font.Height != 0) rules += "font-size: " + std::to_string(std::abs(font.Height)) + "px; ";
  if (!font.Name.empty()) rules += "font-family: " + CssString(font.Name) + "; ";
  return rules.empty() ? rules : "button { " + rules + "}";
}

class GtkBackend;

// One form's toplevel window and the widgets of its controls.
struct FormWindow {
  GtkBackend* backend = nullptr;
  TForm* form = nullptr;
  GtkWidget* window = nullptr;
  std::map<GtkWidget*, TControl*> controls;
  int openDialogs = 0;  // dialogs modal to this window; it takes no close request meanwhile
};

class GtkBackend : public Backend {
 public:
  GtkBackend() {
    ConfigureDebugLog();
    if (!gtk_init_check(nullptr, nullptr)) {
      const char* display = std::getenv("DISPLAY");
      throw Exception(std::string("cannot open the display \"") + (display != nullptr ? display : "") +
                      "\": the program needs a graphical desktop");
    }
    toolkit_program_register_resource();
    GdkScreen* screen = gdk_screen_get_default();
    const double resolution = screen != nullptr ? gdk_screen_get_resolution(screen) : -1.0;
    dpi_ = resolution > 0 ? static_cast<int>(std::lround(resolution)) : 0;
    css_.reset(gtk_css_provider_new());
    gtk_css_provider_load_from_data(css_.get(), kControlCss, -1, nullptr);
    loop_.reset(g_main_loop_new(nullptr, FALSE));
    debuglog::Write("desktop resolution " + std::to_string(dpi_));
  }

  ~GtkBackend() override {
    while (!windows_.empty()) DestroyWindow(windows_.begin());
    toolkit_program_unregister_resource();
  }

  int DesktopPixelsPerInch() const override { return dpi_; }

  std::string ExecutablePath() const override {
    GText path(g_file_read_link("/proc/self/exe", nullptr));
    return path != nullptr ? path.get() : std::string();
  }

  std::optional<std::vector<std::uint8_t>> FindDescription(std::string_view name) const override {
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

  void InitializeApplication() override {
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

  void ShowForm(TForm& form) override {
    FormWindow* window = WindowOf(form);
    if (window == nullptr) window = CreateFormWindow(form);
    gtk_widget_show_all(window->window);
    gtk_window_present(GTK_WINDOW(window->window));
  }

  void ReleaseForm(TForm& form) override {
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
      if (it->second->form == &form) {
        DestroyWindow(it);
        return;
      }
    }
  }

  void RunEventLoop() override {
    if (!terminated_) g_main_loop_run(loop_.get());
  }

  void Terminate() override {
    terminated_ = true;
    g_main_loop_quit(loop_.get());
  }

  DialogButton ShowDialog(const DialogRequest& request) override;

 private:
  void ConfigureDebugLog() {
    std::string path = DebugLogFromCommandLine();
    if (path.empty()) {
      const char* variable = std::getenv((TitleFromExecutablePath(ExecutablePath()) + "_debuglog").c_str());
      if (variable != nullptr) path = variable;
    }
    if (path.empty()) return;
    auto file = std::make_shared<LogFile>(path);
    debuglog::SetSink([file](std::string_view line) { file->Write(line); });
  }

  FormWindow* WindowOf(const TForm& form) {
    for (auto& [widget, window] : windows_) {
      if (window->form == &form) return window.get();
    }
    return nullptr;
  }

  void StyleControl(GtkWidget* widget, const TControl& control, const TForm& form) {
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    gtk_style_context_add_class(style, "toolkit-control");
    gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(css_.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // A control without a font of its own takes its form's, if the form has one.
    const std::string font =
        FontCss(control.Font.Height != 0 || !control.Font.Name.empty() ? control.Font : form.Font);
    if (font.empty()) return;
    GObjectPtr<GtkCssProvider> own(gtk_css_provider_new());
    GError* failure = nullptr;
    if (!gtk_css_provider_load_from_data(own.get(), font.c_str(), -1, &failure)) {
      const GErrorPtr error(failure);
      throw Exception("the font of " + control.Name() + " cannot be used: " + error->message);
    }
    gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(own.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  }

  FormWindow* CreateFormWindow(TForm& form) {
    auto record = std::make_unique<FormWindow>();
    record->backend = this;
    record->form = &form;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    record->window = window;
    // From here the record owns the window, so that an error below leaves nothing behind.
    FormWindow* raw = record.get();
    windows_[window] = std::move(record);

    gtk_window_set_title(GTK_WINDOW(window), form.Caption().c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), form.Width(), form.Height());
    gtk_window_move(GTK_WINDOW(window), form.Left(), form.Top());
    g_signal_connect(window, "delete-event", G_CALLBACK(&GtkBackend::OnDeleteEvent), raw);

    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), fixed);
    GList* focusChain = nullptr;
    for (TControl* control : form.TabSequence()) {
      GtkWidget* button = gtk_button_new_with_label(control->Caption().c_str());
      gtk_fixed_put(GTK_FIXED(fixed), button, control->Left(), control->Top());
      gtk_widget_set_size_request(button, control->Width(), control->Height());
      GtkWidget* label = gtk_bin_get_child(GTK_BIN(button));
      if (GTK_IS_LABEL(label)) gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
      StyleControl(button, *control, form);
      g_signal_connect(button, "clicked", G_CALLBACK(&GtkBackend::OnClicked), raw);
      raw->controls[button] = control;
      focusChain = g_list_append(focusChain, button);
    }
    // Tab moves through the controls in their tab order, not in GTK's order by position.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(fixed), focusChain);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (focusChain != nullptr) gtk_window_set_focus(GTK_WINDOW(window), GTK_WIDGET(focusChain->data));
    g_list_free(focusChain);
    return raw;
  }

  void DestroyWindow(std::map<GtkWidget*, std::unique_ptr<FormWindow>>::iterator it) {
    GtkWidget* window = it->first;
    // No signal reaches the record or its form once the window starts going.
    g_signal_handlers_disconnect_by_data(window, it->second.get());
    for (const auto& [button, control] : it->second->controls)
      g_signal_handlers_disconnect_by_data(button, it->second.get());
    windows_.erase(it);
    gtk_widget_destroy(window);
  }

  static void OnClicked(GtkWidget* button, FormWindow* window) {
    const auto it = window->controls.find(button);
    if (it == window->controls.end()) return;
    TControl* control = it->second;
    RunEventHandler([control] { control->Click(); });
  }

  static gboolean OnDeleteEvent(GtkWidget* widget, GdkEvent*, FormWindow* window) {
    // A window under a modal dialog takes no input, the close box included.
    if (window->openDialogs > 0) return TRUE;
    TForm* form = window->form;
    GtkBackend* backend = window->backend;
    RunEventHandler([form] { form->Close(); });
    // Closing may have released the form and its window; only a form still here can hide.
    if (backend->windows_.count(widget) != 0 && !form->Visible()) gtk_widget_hide(widget);
    return TRUE;
  }

  int dpi_ = 0;
  bool terminated_ = false;
  GMainLoopPtr loop_;
  GObjectPtr<GtkCssProvider> css_;
  std::map<GtkWidget*, std::unique_ptr<FormWindow>> windows_;
};

DialogButton GtkBackend::ShowDialog(const DialogRequest& request) {
  FormWindow* owner = request.owner != nullptr ? WindowOf(*request.owner) : nullptr;
  if (owner != nullptr && !gtk_widget_get_visible(owner->window)) owner = nullptr;
  GtkWidget* dialog = gtk_message_dialog_new(owner != nullptr ? GTK_WINDOW(owner->window) : nullptr,
                                             GTK_DIALOG_MODAL, MessageTypeOf(request.kind), GTK_BUTTONS_NONE,
                                             "%s", UnixLineBreaks(request.text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
  for (const ButtonFace& face : kButtonFaces) {
    for (DialogButton b : request.buttons) {
      if (b == face.button) gtk_dialog_add_button(GTK_DIALOG(dialog), face.label, ResponseOf(b));
    }
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), ResponseOf(request.defaultButton));
  GtkWidget* defaultButton =
      gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), ResponseOf(request.defaultButton));
  if (defaultButton != nullptr) gtk_widget_grab_focus(defaultButton);

  if (owner != nullptr) ++owner->openDialogs;
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  // The owner may have gone while the dialog ran; look it up again rather than trust it.
  if (request.owner != nullptr) {
    if (FormWindow* still = WindowOf(*request.owner); still != nullptr && still->openDialogs > 0) {
      --still->openDialogs;
    }
  }
  gtk_widget_destroy(dialog);

  for (DialogButton b : request.buttons) {
    if (ResponseOf(b) == response) return b;
  }
  // Closed without a button (Escape, the close box): the last button, as on other desktops.
  return request.buttons.back();
}

}  // namespace
}  // namespace toolkit::gtk

namespace toolkit {
std::unique_ptr<Backend> CreatePlatformBackend() { return std::make_unique<gtk::GtkBackend>(); }
}  // namespace toolkit
