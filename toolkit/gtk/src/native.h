#pragma once
// The GTK 3 back-end's own declarations: owning wrappers for GLib's objects, the record of
// one form's window, the back-end object and its table of controls.

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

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

// One form's toplevel window and the widgets of its controls.
struct FormWindow {
  GtkBackend* backend = nullptr;
  TForm* form = nullptr;
  GtkWidget* window = nullptr;
  std::map<GtkWidget*, TControl*> controls;
  int openDialogs = 0;  // dialogs modal to this window; it takes no close request meanwhile
};

// Makes the widget of one control class, with the signals of that class connected to
// `window`; the form's window places it, sizes it, gives it its font and its tab place.
using MakeControl = GtkWidget* (*)(FormWindow& window, TControl& control);
ControlTable<MakeControl>& Controls();

using ControlEntry = ControlTableEntry<MakeControl, &Controls>;

// text.cpp: a caption's "&" access key as GTK's "_" mnemonic ("&&" a literal "&", a
// literal "_" doubled).
std::string MnemonicLabel(std::string_view caption);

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

  // form_window.cpp
  void ShowForm(TForm& form) override;
  void ReleaseForm(TForm& form) override;
  FormWindow* WindowOf(const TForm& form);
  // The record of a window that is still here, or null once it has gone.
  FormWindow* Registered(const FormWindow* window);

  // dialogs.cpp
  std::optional<DialogButton> ShowDialog(const DialogRequest& request) override;

 private:
  using Windows = std::map<GtkWidget*, std::unique_ptr<FormWindow>>;
  FormWindow* CreateFormWindow(TForm& form);
  GtkWidget* PlaceControl(FormWindow& window, GtkWidget* fixed, TControl& control);
  void DestroyWindow(Windows::iterator it);
  static gboolean OnDeleteEvent(GtkWidget* widget, GdkEvent* event, FormWindow* window);

  ResourceBundle bundle_;  // first, so that it is there before anything else and goes last
  int dpi_ = 0;
  bool terminated_ = false;
  GMainLoopPtr loop_;
  GObjectPtr<GtkCssProvider> css_;
  Windows windows_;
};

}  // namespace toolkit::gtk
