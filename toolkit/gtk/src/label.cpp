// The label on GTK 3: a GtkLabel, which screen readers read as a label, drawn from the top
// left of its rectangle on one line, cut with an ellipsis where it does not fit. Its access
// key reaches the core from the window's key handler (form_window.cpp), which moves the
// focus on by the tab sequence.

#include "native.h"

namespace toolkit::gtk {
namespace {

GtkWidget* MakeLabel(FormWindow&, TControl& control) {
  GtkWidget* label = gtk_label_new_with_mnemonic(MnemonicLabel(control.Caption()).c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
  gtk_label_set_yalign(GTK_LABEL(label), 0.0F);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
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
