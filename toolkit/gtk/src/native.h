#pragma once
// The GTK 3 back-end's own declarations: owning wrappers for GLib's objects, the record of
// one form's window, the back-end object and its table of controls.

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/backend.h"

namespace toolkit::gtk {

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
using GListPtr = std::unique_ptr<GList, GLibFree<GList, g_list_free>>;
using GMainLoopPtr = std::unique_ptr<GMainLoop, GLibFree<GMainLoop, g_main_loop_unref>>;
using PangoAttrListPtr = std::unique_ptr<PangoAttrList, GLibFree<PangoAttrList, pango_attr_list_unref>>;
using PangoFontPtr =
    std::unique_ptr<PangoFontDescription, GLibFree<PangoFontDescription, pango_font_description_free>>;

class GtkBackend;
struct FormWindow;

// What the back-end makes for one control class: its widget, with the signals of that
// class connected to `window`, how a new caption reaches it, and how it shows what only its
// class has (a check box's Checked; NoOwnState for a class that has none), when it is made
// and at each change. The form's window places it, sizes it, shows or hides it, gives it its
// font (on the widget's label) and its tab place, and makes it a tab stop if its class
// takes input. Every piece must be given.
struct NativeControl {
  NativeControl(GtkWidget* (*make)(FormWindow& window, TControl& control),
                void (*setCaption)(GtkWidget* widget, const std::string& caption),
                void (*showOwnState)(GtkWidget* widget, const TControl& control))
      : make(make), setCaption(setCaption), showOwnState(showOwnState) {}
  GtkWidget* (*make)(FormWindow& window, TControl& control);
  void (*setCaption)(GtkWidget* widget, const std::string& caption);
  void (*showOwnState)(GtkWidget* widget, const TControl& control);
};
// The entry of a class without a state of its own.
inline void NoOwnState(GtkWidget*, const TControl&) {}
// One file a control class (button.cpp, label.cpp, checkbox.cpp), each adding its entry.
// Which of them a program links, the build decides: it lists a program's control classes
// and generates AddControls, which the back-end calls once.
void AddButton(ControlTable<NativeControl>& table);
void AddLabel(ControlTable<NativeControl>& table);
void AddCheckbox(ControlTable<NativeControl>& table);
void AddControls(ControlTable<NativeControl>& table);

// One form's toplevel window and the widgets of its controls.
struct FormWindow {
  GtkBackend* backend = nullptr;
  TForm* form = nullptr;
  GtkWidget* toplevel = nullptr;
  // The client area, where controls sit at their rectangles. A GtkLayout asks for no size
  // of its own, so the window's client size is the form's, whatever its controls reach:
  // they are clipped, as a Windows window clips its children.
  GtkWidget* clientArea = nullptr;
  struct Control {
    TControl* control;
    GtkWidget* widget;
    NativeControl native;
  };
  std::vector<Control> controls;  // in the order they were made
  // The control to give the focus back to once the window takes input again: an
  // insensitive window holds no focus in GTK, and a disabled form keeps its focus.
  GtkWidget* focus = nullptr;

  // The control a widget stands for, or null once it has gone.
  TControl* ControlOfWidget(GtkWidget* widget) const;
  // The entry of a control of this window, or null.
  Control* EntryOf(const TControl& control);
};

// text.cpp: a caption's "&" access key (AccessKeyPosition) as GTK's "_" mnemonic, "&&" a
// literal "&", a literal "_" doubled; an access key "_" is left unmarked, since "__" is
// GTK's literal "_".
std::string MnemonicLabel(std::string_view caption);
// Sets the caption of a widget that holds one label (a button, a check box): the label
// keeps its font, its ellipsis and its link to the widget as its mnemonic widget; only its
// text and mnemonic change.
void SetChildLabelCaption(GtkWidget* widget, const std::string& caption);

// The program's resource bundle (program_resources.h), registered while the back-end lives.
struct ResourceBundle {
  ResourceBundle();
  ~ResourceBundle();
  ResourceBundle(const ResourceBundle&) = delete;
  ResourceBundle& operator=(const ResourceBundle&) = delete;
};

class GtkBackend : public Backend {
 public:
  // startup.cpp
  GtkBackend();
  ~GtkBackend() override;
  int DesktopPixelsPerInch() const override { return dpi_; }
  std::optional<std::vector<std::uint8_t>> FindDescription(std::string_view name) const override;
  void InitializeApplication() override;
  void RunEventLoop() override;
  void Terminate() override;
  // The session is ending (a signal asks the program to end): the open dialogs close
  // without a button, and the core closes the main window as its close box does.
  void EndSession(const char* why);

  // appearance.cpp: the desktop's light or dark preference, asked for without waiting for
  // a portal to start, and followed while the program runs; and no longer, once the back-end goes.
  void FollowColorScheme();
  bool AskRunningPortal(GDBusConnection* bus);
  void StopFollowingColorScheme();

  // form_window.cpp
  void ShowForm(TForm& form) override;
  void HideForm(TForm& form) override;
  void DestroyForm(TForm& form) override;
  void UpdateForm(const TForm& form, FormChange change) override;
  void AddControl(TControl& control) override;
  void UpdateControl(const TControl& control, ControlChange change) override;
  void DestroyControl(const TControl& control) override;
  TControl* FocusedControl(const TForm& form) override;
  TForm* ActiveForm() override;
  void GiveFocus(TForm& form, TControl* control) override;
  FormWindow* WindowOf(const TForm* form);

  // dialogs.cpp
  std::optional<DialogButton> ShowDialog(const DialogRequest& request) override;

 private:
  using Windows = std::vector<std::unique_ptr<FormWindow>>;  // a program has a few
  FormWindow* CreateFormWindow(TForm& form);
  void CreateControlWindow(FormWindow& window, TControl& control);
  // Puts the controls in the form's tab order, which Tab follows.
  static void OrderChildren(FormWindow& window);
  static void SetEnabled(FormWindow& window, bool enabled);
  void DestroyFormWindow(Windows::iterator it);
  void Activated(FormWindow& window);
  void Withdraw(FormWindow& window);
  static gboolean OnDeleteEvent(GtkWidget* widget, GdkEvent* event, FormWindow* window);
  static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, FormWindow* window);
  static void OnActiveChanged(GObject* toplevel, GParamSpec* property, FormWindow* window);
  void WatchEndSignals();
  void WatchDisplay();
  static gboolean OnEndSignal(gpointer watch);
  static void OnColorSchemeRead(GObject* bus, GAsyncResult* result, gpointer backend);
  static void OnSettingChanged(GDBusConnection* bus, const gchar* sender, const gchar* path,
                               const gchar* interface, const gchar* signal, GVariant* parameters,
                               gpointer backend);
  // Shows the portal's colour scheme: the theme's dark variant when the desktop prefers
  // dark, its light one when it prefers light, and what the person's GTK settings chose
  // when it has no preference.
  void ShowColorScheme(guint32 scheme);

  // A signal that asks the program to end, delivered on the main loop.
  struct SignalWatch {
    GtkBackend* backend = nullptr;
    const char* name = nullptr;
    guint source = 0;
  };

  ResourceBundle bundle_;  // first, so that it is there before anything else and goes last
  ControlTable<NativeControl> controls_;
  int dpi_ = 0;
  bool terminated_ = false;
  GMainLoopPtr loop_;
  GObjectPtr<GtkCssProvider> css_;
  Windows windows_;
  // The window shown last, or, once the active window has gone, the one active before it:
  // the active one until the desktop has activated it or another (ActiveForm); null once
  // GTK's own answer holds.
  FormWindow* presented_ = nullptr;
  // The shown windows, the one shown or activated last at the end.
  std::vector<FormWindow*> activation_;
  SignalWatch signals_[3];
  guint displayWatch_ = 0;                     // the Wayland connection's hang-up
  GObjectPtr<GCancellable> appearanceCancel_;  // the questions on their way to the bus
  GObjectPtr<GDBusConnection> sessionBus_;
  guint settingChanged_ = 0;  // the portal's SettingChanged subscription
  gboolean usualDark_ = FALSE;
};

}  // namespace toolkit::gtk
