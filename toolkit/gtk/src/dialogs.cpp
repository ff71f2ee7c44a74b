// Dialogs on GTK 3: application-modal message dialogs over their owner's window, with
// GTK's own button labels in the desktop's language.

#include "native.h"

namespace toolkit::gtk {
namespace {

// Dialog buttons as GTK's own dialogs label them; a button's response id is its place in
// this table plus one, so that GTK's own negative ids never collide with ours. GTK's
// catalogue translates each label it has (Spanish "_Aceptar" for "_OK"); the others stay
// as they are.
struct ButtonFace {
  DialogButton button;
  const char* label;
};

const ButtonFace kButtonFaces[] = {
    {DialogButton::OK, "_OK"},       {DialogButton::Cancel, "_Cancel"}, {DialogButton::Abort, "_Abort"},
    {DialogButton::Retry, "_Retry"}, {DialogButton::Ignore, "_Ignore"}, {DialogButton::Yes, "_Yes"},
    {DialogButton::No, "_No"},
};

const char kGtkCatalogue[] = "gtk30";

const ButtonFace& FaceOf(DialogButton button) {
  for (const ButtonFace& face : kButtonFaces) {
    if (face.button == button) return face;
  }
  return kButtonFaces[0];
}

int ResponseOf(DialogButton button) { return static_cast<int>(&FaceOf(button) - kButtonFaces) + 1; }

GtkMessageType MessageTypeOf(DialogKind kind) {
  switch (kind) {
    case DialogKind::Warning:
      return GTK_MESSAGE_WARNING;
    case DialogKind::Error:
      return GTK_MESSAGE_ERROR;
    case DialogKind::Information:
      return GTK_MESSAGE_INFO;
    case DialogKind::Confirmation:
      return GTK_MESSAGE_QUESTION;
    case DialogKind::Plain:
      break;
  }
  return GTK_MESSAGE_OTHER;
}

}  // namespace

std::optional<DialogButton> GtkBackend::ShowDialog(const DialogRequest& request) {
  FormWindow* owner = WindowOf(request.owner);
  GtkWidget* dialog =
      gtk_message_dialog_new(owner != nullptr ? GTK_WINDOW(owner->toplevel) : nullptr, GTK_DIALOG_MODAL,
                             MessageTypeOf(request.kind), GTK_BUTTONS_NONE, "%s", request.text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
  // In the order asked for, each once: the core refuses a request that names one twice.
  for (DialogButton b : request.buttons) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), g_dgettext(kGtkCatalogue, FaceOf(b).label), ResponseOf(b));
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), ResponseOf(request.defaultButton));
  GtkWidget* defaultButton =
      gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), ResponseOf(request.defaultButton));
  if (defaultButton != nullptr) gtk_widget_grab_focus(defaultButton);

  // The dialog's grab holds every window's input; the core drops their close requests,
  // which the window manager sends regardless.
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // The message leaves the screen now, not once the handler that showed it and the core's
  // bookkeeping after it have returned to the event loop, which would send the request.
  gdk_display_flush(gdk_display_get_default());

  for (DialogButton b : request.buttons) {
    if (ResponseOf(b) == response) return b;
  }
  return std::nullopt;
}

}  // namespace toolkit::gtk
