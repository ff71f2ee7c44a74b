// The desktop's light or dark preference on Linux. GNOME (42 and later) and KDE Plasma hand
// it to every program through the settings portal (org.freedesktop.portal.Settings,
// "org.freedesktop.appearance" "color-scheme"), which GTK 3 does not read itself. The
// back-end asks for it once at start-up and follows the portal's SettingChanged signal,
// showing the theme's dark variant through GTK's own setting for a program that prefers a
// dark theme; GTK redraws every open window, a message too, when that setting changes.
//
// Nothing here waits for a portal that is not running: a portal that already runs is asked
// before the first window is made, without starting anything and for a bounded time, so
// that the window is drawn once in the look the desktop prefers (the theme loaded again
// before any widget exists costs little; loaded again after the first frame, it restyles
// and redraws everything). Otherwise the portal is asked asynchronously, so that a desktop
// whose portal is slow to start (D-Bus activation waits up to 25 s) or missing shows the
// first frame as fast as before, in the theme's usual look, and the answer is shown once it
// comes. The session bus itself, a local socket that starts nothing, is reached at once on
// this thread, as the accessibility bridge reaches it at every start: connecting in the
// background would start a thread for it, which costs more than the connection.

#include <gio/gio.h>

#include <string>

#include "native.h"
#include "toolkit/debuglog.h"

namespace toolkit::gtk {
namespace {

const char kPortalName[] = "org.freedesktop.portal.Desktop";
const char kPortalPath[] = "/org/freedesktop/portal/desktop";
const char kSettingsInterface[] = "org.freedesktop.portal.Settings";
const char kAppearanceNamespace[] = "org.freedesktop.appearance";
const char kColorSchemeKey[] = "color-scheme";
const char kPreferDarkSetting[] = "gtk-application-prefer-dark-theme";

// How long the start waits for a portal that already runs: it answers within a millisecond
// when it is well; a busy one is then asked without waiting, as a missing one is.
const gint kRunningPortalTimeoutMs = 100;

// The portal's values of "color-scheme".
enum ColorScheme : guint32 { kNoPreference = 0, kPrefersDark = 1, kPrefersLight = 2 };

using GVariantPtr = std::unique_ptr<GVariant, GLibFree<GVariant, g_variant_unref>>;
using GErrorPtr = std::unique_ptr<GError, GLibFree<GError, g_error_free>>;

// The colour scheme in a value the portal sent, or no preference for anything else. Read
// wraps the value in one variant more than the signal and the newer ReadOne do: every
// wrapping is taken off.
guint32 ColorSchemeOf(GVariant* value) {
  GVariantPtr held(g_variant_ref(value));
  while (g_variant_is_of_type(held.get(), G_VARIANT_TYPE_VARIANT))
    held.reset(g_variant_get_variant(held.get()));
  if (!g_variant_is_of_type(held.get(), G_VARIANT_TYPE_UINT32)) return kNoPreference;
  const guint32 scheme = g_variant_get_uint32(held.get());
  return scheme == kPrefersDark || scheme == kPrefersLight ? scheme : kNoPreference;
}

const char* ColorSchemeName(guint32 scheme) {
  switch (scheme) {
    case kPrefersDark:
      return "prefers dark";
    case kPrefersLight:
      return "prefers light";
    default:
      return "no preference";
  }
}

// A session bus the program can reach without starting one: GLib would otherwise launch a
// bus of its own for the X display (dbus-launch), which outlives the program.
bool HasSessionBus() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return true;
  const GText socket(g_build_filename(g_get_user_runtime_dir(), "bus", nullptr));
  return g_file_test(socket.get(), G_FILE_TEST_EXISTS);
}

bool Cancelled(const GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

}  // namespace

void GtkBackend::FollowColorScheme() {
  // A theme the person named for this program wins over the desktop's preference (GTK
  // reads GTK_THEME before its settings), so the desktop is not asked at all.
  const char* theme = g_getenv("GTK_THEME");
  if (theme != nullptr && *theme != '\0') {
    debuglog::Write("colour scheme: the theme named by GTK_THEME");
    return;
  }
  if (!HasSessionBus()) {
    debuglog::Write("colour scheme: no session bus");
    return;
  }
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return;
  // What the person's own GTK settings chose, shown when the desktop has no preference.
  g_object_get(settings, kPreferDarkSetting, &usualDark_, nullptr);
  GError* failure = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
  const GErrorPtr error(failure);
  if (bus == nullptr) {
    debuglog::Write(std::string("colour scheme: no session bus (") + error->message + ")");
    return;
  }
  sessionBus_.reset(bus);
  appearanceCancel_.reset(g_cancellable_new());
  // Subscribed before the question, so that no change between the answer and the
  // subscription is missed.
  settingChanged_ = g_dbus_connection_signal_subscribe(
      bus, kPortalName, kSettingsInterface, "SettingChanged", kPortalPath, kAppearanceNamespace,
      G_DBUS_SIGNAL_FLAGS_NONE, &GtkBackend::OnSettingChanged, this, nullptr);
  if (AskRunningPortal(bus)) return;
  g_dbus_connection_call(bus, kPortalName, kPortalPath, kSettingsInterface, "Read",
                         g_variant_new("(ss)", kAppearanceNamespace, kColorSchemeKey), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, appearanceCancel_.get(), &GtkBackend::OnColorSchemeRead,
                         this);
}

// Asks a portal that already owns its name, and shows its answer: whether it answered. The
// bus answers at once for a name nobody owns, since the call may not start the portal.
bool GtkBackend::AskRunningPortal(GDBusConnection* bus) {
  GError* failure = nullptr;
  const GVariantPtr reply(g_dbus_connection_call_sync(
      bus, kPortalName, kPortalPath, kSettingsInterface, "Read",
      g_variant_new("(ss)", kAppearanceNamespace, kColorSchemeKey), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kRunningPortalTimeoutMs, nullptr, &failure));
  const GErrorPtr error(failure);
  if (reply == nullptr) {
    debuglog::Write(std::string("colour scheme: no running portal answered (") + error->message + ")");
    return false;
  }
  const GVariantPtr value(g_variant_get_child_value(reply.get(), 0));
  ShowColorScheme(ColorSchemeOf(value.get()));
  return true;
}

void GtkBackend::StopFollowingColorScheme() {
  if (appearanceCancel_ != nullptr) g_cancellable_cancel(appearanceCancel_.get());
  if (settingChanged_ != 0) g_dbus_connection_signal_unsubscribe(sessionBus_.get(), settingChanged_);
  settingChanged_ = 0;
  sessionBus_.reset();
}

void GtkBackend::OnColorSchemeRead(GObject* bus, GAsyncResult* result, gpointer data) {
  GError* failure = nullptr;
  const GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &failure));
  const GErrorPtr error(failure);
  if (Cancelled(error.get())) return;
  auto* backend = static_cast<GtkBackend*>(data);
  if (reply == nullptr) {
    // No portal, or one without the key: the theme's usual look stays.
    debuglog::Write(std::string("colour scheme: no answer from the settings portal (") + error->message +
                    ")");
    return;
  }
  const GVariantPtr value(g_variant_get_child_value(reply.get(), 0));
  backend->ShowColorScheme(ColorSchemeOf(value.get()));
}

void GtkBackend::OnSettingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                  GVariant* parameters, gpointer data) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const gchar* ns = nullptr;
  const gchar* key = nullptr;
  GVariant* raw = nullptr;
  g_variant_get(parameters, "(&s&sv)", &ns, &key, &raw);
  const GVariantPtr value(raw);
  if (g_strcmp0(ns, kAppearanceNamespace) != 0 || g_strcmp0(key, kColorSchemeKey) != 0) return;
  static_cast<GtkBackend*>(data)->ShowColorScheme(ColorSchemeOf(value.get()));
}

void GtkBackend::ShowColorScheme(guint32 scheme) {
  const gboolean dark = scheme == kPrefersDark ? TRUE : scheme == kPrefersLight ? FALSE : usualDark_;
  debuglog::Write(std::string("colour scheme: ") + ColorSchemeName(scheme) + ", " +
                  (dark ? "dark" : "light"));
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return;
  // GTK loads its theme anew whenever the setting is set, to the same value too.
  gboolean shown = FALSE;
  g_object_get(settings, kPreferDarkSetting, &shown, nullptr);
  if (!shown != !dark) g_object_set(settings, kPreferDarkSetting, dark, nullptr);
}

}  // namespace toolkit::gtk
