// A form's window on GTK 3: a toplevel holding its controls at their exact rectangles in
// a GtkLayout, in the fonts the core works out, in the tab order, with the close request
// and every change the core makes after showing.

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "native.h"

namespace toolkit::gtk {

namespace {

// Gives a widget's label the font the core says it is shown in: its family and its height
// as the absolute size of its characters in pixels (a height below zero is the size of the
// characters, above zero the height of the line they stand in, which is near enough for a
// label). A font that sets neither leaves the label in the desktop's.
void SetFont(GtkWidget* widget, const TFont& font) {
  GtkWidget* label = GTK_IS_BIN(widget) ? gtk_bin_get_child(GTK_BIN(widget)) : widget;
  if (!GTK_IS_LABEL(label)) return;
  if (font.Name.empty() && font.Height == 0) {
    gtk_label_set_attributes(GTK_LABEL(label), nullptr);
    return;
  }
  const PangoFontPtr description(pango_font_description_new());
  if (!font.Name.empty()) pango_font_description_set_family(description.get(), font.Name.c_str());
  if (font.Height != 0)
    pango_font_description_set_absolute_size(description.get(), std::abs(font.Height) * PANGO_SCALE);
  const PangoAttrListPtr attributes(pango_attr_list_new());
  pango_attr_list_insert(attributes.get(), pango_attr_font_desc_new(description.get()));
  gtk_label_set_attributes(GTK_LABEL(label), attributes.get());
}

void SetBounds(const FormWindow& window, GtkWidget* widget, const TBounds& bounds) {
  gtk_layout_move(GTK_LAYOUT(window.clientArea), widget, bounds.Left, bounds.Top);
  gtk_widget_set_size_request(widget, bounds.Width, bounds.Height);
}

}  // namespace

TControl* FormWindow::ControlOfWidget(GtkWidget* widget) const {
  for (const Control& c : controls) {
    if (c.widget == widget) return c.control;
  }
  return nullptr;
}

FormWindow::Control* FormWindow::EntryOf(const TControl& control) {
  for (Control& c : controls) {
    if (c.control == &control) return &c;
  }
  return nullptr;
}

FormWindow* GtkBackend::WindowOf(const TForm* form) {
  if (form == nullptr) return nullptr;
  for (const auto& window : windows_) {
    if (window->form == form) return window.get();
  }
  return nullptr;
}

void GtkBackend::ShowForm(TForm& form) {
  FormWindow* window = WindowOf(&form);
  if (window == nullptr) window = CreateFormWindow(form);
  // Controls that are not visible stay hidden: each is marked to be left out of show_all.
  gtk_widget_show_all(window->toplevel);
  gtk_window_present(GTK_WINDOW(window->toplevel));
  // The window shown is the active one, though the desktop says so only once it has
  // activated it: until then GTK still names the window that was active before.
  presented_ = window;
  Activated(*window);
}

void GtkBackend::HideForm(TForm& form) {
  FormWindow* window = WindowOf(&form);
  if (window == nullptr) return;
  Withdraw(*window);
  gtk_widget_hide(window->toplevel);
}

void GtkBackend::Activated(FormWindow& window) {
  activation_.erase(std::remove(activation_.begin(), activation_.end(), &window), activation_.end());
  activation_.push_back(&window);
}

// A window leaves the screen. If it was the active one, the desktop activates another, the
// one active before it as every desktop does, but says so only later: until then that one
// is the active window.
void GtkBackend::Withdraw(FormWindow& window) {
  const bool active =
      presented_ == &window || (presented_ == nullptr && gtk_window_is_active(GTK_WINDOW(window.toplevel)));
  activation_.erase(std::remove(activation_.begin(), activation_.end(), &window), activation_.end());
  if (active) presented_ = activation_.empty() ? nullptr : activation_.back();
}

void GtkBackend::DestroyForm(TForm& form) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if ((*it)->form == &form) {
      DestroyFormWindow(it);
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
  GtkWidget* toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  record->toplevel = toplevel;
  // From here the record owns the window, so that an error below leaves nothing behind.
  windows_.push_back(std::move(record));
  FormWindow* raw = windows_.back().get();
  try {
    const TBounds bounds = form.ShownBounds();
    gtk_window_set_title(GTK_WINDOW(toplevel), form.Caption().c_str());
    gtk_window_set_default_size(GTK_WINDOW(toplevel), bounds.Width, bounds.Height);
    gtk_window_move(GTK_WINDOW(toplevel), bounds.Left, bounds.Top);
    g_signal_connect(toplevel, "delete-event", G_CALLBACK(&GtkBackend::OnDeleteEvent), raw);
    g_signal_connect(toplevel, "key-press-event", G_CALLBACK(&GtkBackend::OnKeyPress), raw);
    g_signal_connect(toplevel, "notify::is-active", G_CALLBACK(&GtkBackend::OnActiveChanged), raw);
    raw->clientArea = gtk_layout_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(toplevel), raw->clientArea);
    gtk_widget_set_sensitive(toplevel, form.Enabled());
    for (TControl* control : form.TabSequence()) CreateControlWindow(*raw, *control);
    OrderChildren(*raw);
  } catch (...) {
    DestroyFormWindow(windows_.end() - 1);
    throw;
  }
  return raw;
}

void GtkBackend::CreateControlWindow(FormWindow& window, TControl& control) {
  const NativeControl native = controls_.NativeFor(control, "GTK");
  GtkWidget* widget = native.make(window, control);
  gtk_layout_put(GTK_LAYOUT(window.clientArea), widget, 0, 0);
  window.controls.push_back({&control, widget, native});
  SetBounds(window, widget, control.ShownBounds());
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  gtk_style_context_add_class(style, "toolkit-control");
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(css_.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  SetFont(widget, control.ShownFont());
  // A tab stop exactly if its class takes input: the core decides, once.
  gtk_widget_set_can_focus(widget, control.Interactive());
  gtk_widget_show_all(widget);
  gtk_widget_set_no_show_all(widget, TRUE);
  gtk_widget_set_visible(widget, control.Visible());
  gtk_widget_set_sensitive(widget, control.Enabled());
  native.showOwnState(widget, control);
}

void GtkBackend::OrderChildren(FormWindow& window) {
  GListPtr chain;
  for (const TControl* control : window.form->TabSequence()) {
    for (const FormWindow::Control& c : window.controls) {
      if (c.control == control) chain.reset(g_list_append(chain.release(), c.widget));
    }
  }
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(window.clientArea), chain.get());
  G_GNUC_END_IGNORE_DEPRECATIONS
}

void GtkBackend::AddControl(TControl& control) {
  FormWindow* window = WindowOf(control.Parent());
  if (window == nullptr) return;
  CreateControlWindow(*window, control);
  OrderChildren(*window);
}

void GtkBackend::UpdateForm(const TForm& form, FormChange change) {
  FormWindow* window = WindowOf(&form);
  if (window == nullptr) return;
  const TBounds bounds = form.ShownBounds();
  switch (change) {
    case FormChange::Caption:
      gtk_window_set_title(GTK_WINDOW(window->toplevel), form.Caption().c_str());
      break;
    case FormChange::Bounds:
      gtk_window_resize(GTK_WINDOW(window->toplevel), bounds.Width, bounds.Height);
      gtk_window_move(GTK_WINDOW(window->toplevel), bounds.Left, bounds.Top);
      break;
    case FormChange::Font:
      break;  // a form draws no text of its own: its controls are told one by one
    case FormChange::Enabled:
      SetEnabled(*window, form.Enabled());
      break;
  }
}

// GTK takes the focus away from a widget that turns insensitive, and an insensitive window
// takes none; a disabled form keeps its focus, which comes back once it is enabled.
void GtkBackend::SetEnabled(FormWindow& window, bool enabled) {
  GtkWindow* toplevel = GTK_WINDOW(window.toplevel);
  if (!enabled && gtk_widget_get_sensitive(window.toplevel)) window.focus = gtk_window_get_focus(toplevel);
  gtk_widget_set_sensitive(window.toplevel, enabled);
  if (enabled && window.focus != nullptr)
    gtk_window_set_focus(toplevel, std::exchange(window.focus, nullptr));
}

namespace {

// GTK can drop a window's focus, a hidden window's above all, when a widget it has just
// moved away from is hidden, made insensitive or destroyed (the core passes the focus on
// before it changes the widget): the focus the core gave stays.
class FocusKept {
 public:
  FocusKept(const FormWindow& window, GtkWidget* changed)
      : window_(GTK_WINDOW(window.toplevel)), focus_(gtk_window_get_focus(window_)), changed_(changed) {}
  FocusKept(const FocusKept&) = delete;
  FocusKept& operator=(const FocusKept&) = delete;
  ~FocusKept() {
    if (focus_ != nullptr && focus_ != changed_ && gtk_window_get_focus(window_) != focus_)
      gtk_window_set_focus(window_, focus_);
  }

 private:
  GtkWindow* window_;
  GtkWidget* focus_;
  GtkWidget* changed_;
};

}  // namespace

void GtkBackend::UpdateControl(const TControl& control, ControlChange change) {
  FormWindow* window = WindowOf(control.Parent());
  FormWindow::Control* c = window != nullptr ? window->EntryOf(control) : nullptr;
  if (c == nullptr) return;  // made from the values as they are when its form is shown
  switch (change) {
    case ControlChange::Caption:
      c->native.setCaption(c->widget, control.Caption());
      break;
    case ControlChange::Bounds:
      SetBounds(*window, c->widget, control.ShownBounds());
      break;
    case ControlChange::Font:
      SetFont(c->widget, control.ShownFont());
      break;
    case ControlChange::Visible: {
      const FocusKept kept(*window, c->widget);
      gtk_widget_set_visible(c->widget, control.Visible());
      break;
    }
    case ControlChange::Enabled: {
      const FocusKept kept(*window, c->widget);
      gtk_widget_set_sensitive(c->widget, control.Enabled());
      break;
    }
    case ControlChange::TabOrder:
      OrderChildren(*window);
      break;
    case ControlChange::OwnState:
      c->native.showOwnState(c->widget, control);
      break;
  }
}

TControl* GtkBackend::FocusedControl(const TForm& form) {
  FormWindow* window = WindowOf(&form);
  if (window == nullptr) return nullptr;
  const bool holdsFocus = gtk_widget_get_sensitive(window->toplevel);
  return window->ControlOfWidget(holdsFocus ? gtk_window_get_focus(GTK_WINDOW(window->toplevel))
                                            : window->focus);
}

TForm* GtkBackend::ActiveForm() {
  if (presented_ != nullptr) return presented_->form;
  for (const auto& window : windows_) {
    if (gtk_window_is_active(GTK_WINDOW(window->toplevel))) return window->form;
  }
  return nullptr;
}

void GtkBackend::GiveFocus(TForm& form, TControl* control) {
  FormWindow* window = WindowOf(&form);
  if (window == nullptr) return;
  FormWindow::Control* c = control != nullptr ? window->EntryOf(*control) : nullptr;
  GtkWidget* widget = c != nullptr ? c->widget : nullptr;
  if (gtk_widget_get_sensitive(window->toplevel)) {
    gtk_window_set_focus(GTK_WINDOW(window->toplevel), widget);
  } else {
    window->focus = widget;  // the window takes it once it is enabled
  }
}

void GtkBackend::DestroyControl(const TControl& control) {
  FormWindow* window = WindowOf(control.Parent());
  if (window == nullptr) return;
  auto& list = window->controls;
  const auto it = std::find_if(list.begin(), list.end(),
                               [&](const FormWindow::Control& c) { return c.control == &control; });
  if (it == list.end()) return;
  GtkWidget* widget = it->widget;
  // No signal reaches the control once its widget starts going.
  g_signal_handlers_disconnect_by_data(widget, window);
  list.erase(it);
  if (window->focus == widget) window->focus = nullptr;
  OrderChildren(*window);
  const FocusKept kept(*window, widget);
  gtk_widget_destroy(widget);
}

void GtkBackend::DestroyFormWindow(Windows::iterator it) {
  GtkWidget* toplevel = (*it)->toplevel;
  Withdraw(**it);
  // No signal reaches the record or its form once the window starts going.
  g_signal_handlers_disconnect_by_data(toplevel, it->get());
  for (const FormWindow::Control& c : (*it)->controls)
    g_signal_handlers_disconnect_by_data(c.widget, it->get());
  windows_.erase(it);
  gtk_widget_destroy(toplevel);
}

gboolean GtkBackend::OnDeleteEvent(GtkWidget*, GdkEvent*, FormWindow* window) {
  // Closing hides the window or ends the program, through the core, which drops the
  // request while a dialog is open; the record may be gone by the time it returns.
  DeliverCloseRequest(*window->form);
  return TRUE;
}

// Once the desktop has activated a window, or taken the keyboard from the window shown last,
// GTK's own answer is the desktop's.
void GtkBackend::OnActiveChanged(GObject* toplevel, GParamSpec*, FormWindow* window) {
  GtkBackend& backend = *window->backend;
  if (gtk_window_is_active(GTK_WINDOW(toplevel))) backend.Activated(*window);
  if (gtk_window_is_active(GTK_WINDOW(toplevel)) || backend.presented_ == window)
    backend.presented_ = nullptr;
}

// Return, Space and Alt with a character go to the core, which decides which control they
// reach; GTK's own handling of them (a focused button's activation, its mnemonics, the
// window's default widget) never sees them. Tab and the arrows stay GTK's.
gboolean GtkBackend::OnKeyPress(GtkWidget*, GdkEventKey* event, FormWindow* window) {
  const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  Key key;
  key.alt = (modifiers & GDK_MOD1_MASK) != 0;
  key.control = (modifiers & GDK_CONTROL_MASK) != 0;
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      key.kind = Key::Return;
      break;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      key.kind = Key::Space;
      break;
    default:
      key.character = gdk_keyval_to_unicode(event->keyval);
      if (!key.alt || key.character == 0) return FALSE;
      break;
  }
  // The record may be gone once the program's code has run.
  DeliverKey(*window->form, key);
  return TRUE;
}

}  // namespace toolkit::gtk
