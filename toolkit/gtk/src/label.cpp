// The label on GTK 3: a GtkLabel, which screen readers read as a label, drawn from the top
// left of its rectangle on one line, cut with an ellipsis where it does not fit. Its access
// key moves the focus on through the core, which knows the tab sequence.

#include "native.h"

namespace toolkit::gtk {
namespace {

gboolean OnMnemonicActivate(GtkWidget* label, gboolean, FormWindow* window) {
  if (TControl* control = window->ControlOfWidget(label)) DeliverAccessKey(*control);
  return TRUE;  // handled: GTK's own guess at a widget to focus is not the core's rule
}

GtkWidget* MakeLabel(FormWindow& window, TControl& control) {
  GtkWidget* label = gtk_label_new_with_mnemonic(MnemonicLabel(control.Caption()).c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
  gtk_label_set_yalign(GTK_LABEL(label), 0.0F);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  g_signal_connect(label, "mnemonic-activate", G_CALLBACK(&OnMnemonicActivate), &window);
  return label;
}

void SetLabelCaption(GtkWidget* label, const std::string& caption) {
  gtk_label_set_text_with_mnemonic(GTK_LABEL(label), MnemonicLabel(caption).c_str());
}

}  // namespace

void AddLabel(ControlTable<NativeControl>& table) {
  table.Add(TLabel::StaticClass(), {&MakeLabel, &SetLabelCaption, &NoOwnState});
}

}  // namespace toolkit::gtk
