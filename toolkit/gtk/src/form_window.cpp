// A form's window on GTK 3: a toplevel holding its controls at their exact rectangles in
// a GtkFixed, with the controls' own fonts, the tab order and the close request.

#include <cstdlib>

#include "native.h"

namespace toolkit::gtk {

ControlTable<MakeControl>& Controls() {
  static ControlTable<MakeControl> table;
  return table;
}

namespace {

// A font's own settings as Pango takes them: its family, and its height as the absolute
// size of its characters in pixels. A height below zero is the size of the characters,
// above zero the height of the line they stand in, which is near enough for a label.
PangoFontPtr FontDescription(const TFont& font) {
  PangoFontPtr description(pango_font_description_new());
  if (!font.Name.empty()) pango_font_description_set_family(description.get(), font.Name.c_str());
  if (font.Height != 0)
    pango_font_description_set_absolute_size(description.get(), std::abs(font.Height) * PANGO_SCALE);
  return description;
}

// Gives a control's label the control's own font or, without one, its form's, if either
// has one; otherwise the label keeps the desktop's.
void SetFont(GtkWidget* widget, const TControl& control, const TForm& form) {
  const auto hasFont = [](const TFont& f) { return f.Height != 0 || !f.Name.empty(); };
  const TFont& font = hasFont(control.Font) ? control.Font : form.Font;
  GtkWidget* label = GTK_IS_BIN(widget) ? gtk_bin_get_child(GTK_BIN(widget)) : widget;
  if (!hasFont(font) || !GTK_IS_LABEL(label)) return;
  const PangoFontPtr description = FontDescription(font);
  const PangoAttrListPtr attributes(pango_attr_list_new());
  pango_attr_list_insert(attributes.get(), pango_attr_font_desc_new(description.get()));
  gtk_label_set_attributes(GTK_LABEL(label), attributes.get());
}

}  // namespace

FormWindow* GtkBackend::WindowOf(const TForm& form) {
  for (auto& [widget, window] : windows_) {
    if (window->form == &form) return window.get();
  }
  return nullptr;
}

FormWindow* GtkBackend::Registered(const FormWindow* window) {
  for (auto& [widget, record] : windows_) {
    if (record.get() == window) return record.get();
  }
  return nullptr;
}

void GtkBackend::ShowForm(TForm& form) {
  FormWindow* window = WindowOf(form);
  if (window == nullptr) window = CreateFormWindow(form);
  gtk_widget_show_all(window->window);
  gtk_window_present(GTK_WINDOW(window->window));
}

void GtkBackend::ReleaseForm(TForm& form) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->second->form == &form) {
      DestroyWindow(it);
      return;
    }
  }
}

// Creates the window and all its controls, or, raising an error, leaves none of them.
// The window's place is a request: on Wayland the compositor, not the program, places it.
FormWindow* GtkBackend::CreateFormWindow(TForm& form) {
  auto record = std::make_unique<FormWindow>();
  record->backend = this;
  record->form = &form;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  record->window = window;
  // From here the record owns the window, so that an error below leaves nothing behind.
  const auto it = windows_.emplace(window, std::move(record)).first;
  FormWindow* raw = it->second.get();
  try {
    gtk_window_set_title(GTK_WINDOW(window), form.Caption().c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), form.Width(), form.Height());
    gtk_window_move(GTK_WINDOW(window), form.Left(), form.Top());
    g_signal_connect(window, "delete-event", G_CALLBACK(&GtkBackend::OnDeleteEvent), raw);

    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), fixed);
    // Tab moves through the controls in their tab order, not in GTK's order by position.
    GListPtr focusChain;
    for (TControl* control : form.TabSequence()) {
      GtkWidget* widget = PlaceControl(*raw, fixed, *control);
      focusChain.reset(g_list_append(focusChain.release(), widget));
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(fixed), focusChain.get());
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (focusChain) gtk_window_set_focus(GTK_WINDOW(window), GTK_WIDGET(focusChain->data));
  } catch (...) {
    DestroyWindow(it);
    throw;
  }
  return raw;
}

GtkWidget* GtkBackend::PlaceControl(FormWindow& window, GtkWidget* fixed, TControl& control) {
  GtkWidget* widget = Controls().For(control, "GTK")(window, control);
  gtk_fixed_put(GTK_FIXED(fixed), widget, control.Left(), control.Top());
  window.controls[widget] = &control;
  gtk_widget_set_size_request(widget, control.Width(), control.Height());
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  gtk_style_context_add_class(style, "toolkit-control");
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(css_.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  SetFont(widget, control, *window.form);
  return widget;
}

void GtkBackend::DestroyWindow(Windows::iterator it) {
  GtkWidget* window = it->first;
  // No signal reaches the record or its form once the window starts going.
  g_signal_handlers_disconnect_by_data(window, it->second.get());
  for (const auto& [widget, control] : it->second->controls)
    g_signal_handlers_disconnect_by_data(widget, it->second.get());
  windows_.erase(it);
  gtk_widget_destroy(window);
}

gboolean GtkBackend::OnDeleteEvent(GtkWidget* widget, GdkEvent*, FormWindow* window) {
  // A window under a modal dialog takes no input, the close box included.
  if (window->openDialogs > 0) return TRUE;
  TForm* form = window->form;
  GtkBackend* backend = window->backend;
  RunEventHandler([form] { form->Close(); });
  // Closing may have released the form and its window; only a form still here can hide.
  if (backend->windows_.count(widget) != 0 && !form->Visible()) gtk_widget_hide(widget);
  return TRUE;
}

}  // namespace toolkit::gtk
