// The push button on GTK 3: a GtkButton whose label shows the caption's access key as a
// mnemonic, ellipsized rather than widening the button.

#include "native.h"

namespace toolkit::gtk {
namespace {

void OnClicked(GtkWidget* button, FormWindow* window) {
  if (TControl* control = window->ControlOfWidget(button)) DeliverClick(*control);
}

// A button's access key presses it as a click does, and so focuses it, as on Windows: GTK's
// own activation of a button by its mnemonic leaves the focus where it was.
gboolean OnMnemonicActivate(GtkWidget* button, gboolean, FormWindow*) {
  if (gtk_widget_get_can_focus(button)) gtk_widget_grab_focus(button);
  return FALSE;  // and GTK goes on to press it
}

GtkWidget* MakeButton(FormWindow& window, TControl& control) {
  GtkWidget* button = gtk_button_new_with_mnemonic(MnemonicLabel(control.Caption()).c_str());
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(button));
  if (GTK_IS_LABEL(label)) gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  g_signal_connect(button, "clicked", G_CALLBACK(&OnClicked), &window);
  g_signal_connect(button, "mnemonic-activate", G_CALLBACK(&OnMnemonicActivate), &window);
  return button;
}

}  // namespace

void AddButton(ControlTable<NativeControl>& table) {
  table.Add(TButton::StaticClass(), {&MakeButton, &SetChildLabelCaption, &NoOwnState});
}

}  // namespace toolkit::gtk
