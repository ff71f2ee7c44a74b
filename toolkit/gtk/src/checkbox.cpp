// The check box on GTK 3: a GtkCheckButton, which screen readers see as a check box with
// its checked state, its caption's access key a mnemonic, its label ellipsized rather than
// widening the box. The core alone decides the state: GTK toggles the widget itself on a
// click, Space or the mnemonic, so the widget is put back at once to what the core holds,
// the press goes to the core, and the widget shows whatever the core then holds.

#include "native.h"

namespace toolkit::gtk {
namespace {

void OnToggled(GtkToggleButton* box, FormWindow* window);

// Shows the core's Checked, without the change counting as a press.
void ShowChecked(GtkWidget* box, const TControl& control) {
  // The table's entry for TCheckBox is found only for a TCheckBox or a class derived from it.
  const bool checked = static_cast<const TCheckBox&>(control).Checked();
  const auto handler = reinterpret_cast<gpointer>(G_CALLBACK(&OnToggled));
  g_signal_handlers_block_matched(box, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, handler, nullptr);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), checked ? TRUE : FALSE);
  g_signal_handlers_unblock_matched(box, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, handler, nullptr);
}

void OnToggled(GtkToggleButton* box, FormWindow* window) {
  TControl* control = window->ControlOfWidget(GTK_WIDGET(box));
  if (control == nullptr) return;
  // Back to the core's state first: the press may count for nothing (a message is open),
  // and the handler it runs may free the control.
  ShowChecked(GTK_WIDGET(box), *control);
  DeliverClick(*control);
}

GtkWidget* MakeCheckBox(FormWindow& window, TControl& control) {
  GtkWidget* box = gtk_check_button_new_with_mnemonic(MnemonicLabel(control.Caption()).c_str());
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(box));
  if (GTK_IS_LABEL(label)) {
    // Beside the box from its left, as a desktop's check box draws its caption.
    gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  }
  g_signal_connect(box, "toggled", G_CALLBACK(&OnToggled), &window);
  return box;
}

}  // namespace

void AddCheckbox(ControlTable<NativeControl>& table) {
  table.Add(TCheckBox::StaticClass(), {&MakeCheckBox, &SetChildLabelCaption, &ShowChecked});
}

}  // namespace toolkit::gtk
