// The push button on GTK 3: a GtkButton whose label shows the caption's access key as a
// mnemonic, ellipsized rather than widening the button.

#include "native.h"

namespace toolkit::gtk {
namespace {

void OnClicked(GtkWidget* button, FormWindow* window) {
  const auto it = window->controls.find(button);
  if (it == window->controls.end()) return;
  TControl* control = it->second;
  RunEventHandler([control] { control->Click(); });
}

GtkWidget* MakeButton(FormWindow& window, TControl& control) {
  GtkWidget* button = gtk_button_new_with_mnemonic(MnemonicLabel(control.Caption()).c_str());
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(button));
  if (GTK_IS_LABEL(label)) gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  g_signal_connect(button, "clicked", G_CALLBACK(&OnClicked), &window);
  return button;
}

const ControlEntry kButton(&TButton::StaticClass, &MakeButton);

}  // namespace
}  // namespace toolkit::gtk
