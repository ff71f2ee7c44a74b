// The toolkit's captions as GTK's labels take them. The text itself is already valid
// UTF-8 with "\n" line breaks, which is what GTK wants.

#include "toolkit/text.h"

#include "native.h"

namespace toolkit::gtk {

std::string MnemonicLabel(std::string_view caption) {
  const std::size_t key = AccessKeyPosition(caption);
  std::string label;
  label.reserve(caption.size() + 1);
  for (std::size_t i = 0; i < caption.size(); ++i) {
    const char c = caption[i];
    if (c == '_') {
      label += "__";
    } else if (c != '&' || i + 1 == caption.size()) {
      label += c;  // a trailing "&" marks nothing and is shown
    } else if (caption[i + 1] == '&') {
      label += '&';
      ++i;
    } else if (i + 1 == key && caption[key] != '_') {
      label += '_';
    }
    // Any other single "&" marks no key (only the first does) and is not shown.
  }
  return label;
}

void SetChildLabelCaption(GtkWidget* widget, const std::string& caption) {
  gtk_label_set_text_with_mnemonic(GTK_LABEL(gtk_bin_get_child(GTK_BIN(widget))),
                                   MnemonicLabel(caption).c_str());
}

}  // namespace toolkit::gtk
