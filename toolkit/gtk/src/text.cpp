// The toolkit's captions as GTK's labels take them. The text itself is already valid
// UTF-8 with "\n" line breaks, which is what GTK wants.

#include "native.h"

namespace toolkit::gtk {

std::string MnemonicLabel(std::string_view caption) {
  std::string label;
  label.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    const char c = caption[i];
    if (c == '_') {
      label += "__";
    } else if (c == '&' && i + 1 < caption.size()) {
      // "&&" is a literal "&"; "&" before anything else marks the access key.
      label += caption[i + 1] == '&' ? '&' : '_';
      if (caption[i + 1] == '&') ++i;
    } else {
      label += c;
    }
  }
  return label;
}

void SetChildLabelCaption(GtkWidget* widget, const std::string& caption) {
  gtk_label_set_text_with_mnemonic(GTK_LABEL(gtk_bin_get_child(GTK_BIN(widget))),
                                   MnemonicLabel(caption).c_str());
}

}  // namespace toolkit::gtk
