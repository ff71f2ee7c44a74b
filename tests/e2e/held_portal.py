"""A settings portal that takes every question and holds its answer until it is told to
give it: the test desktop's stand-in for a portal that is slow to answer (one being started
by D-Bus activation, which a program may wait up to 25 s for). It owns
org.freedesktop.portal.Desktop on the session bus and serves org.freedesktop.portal.Settings'
Read, ReadOne and ReadAll; it writes "asked NAMESPACE KEY" on its standard output for each
question as it comes, and on SIGUSR1 answers every question held, and every later one at
once, with the colour scheme given on its command line (0 no preference, 1 dark, 2 light).

Usage: held_portal.py COLOR_SCHEME
"""

import signal
import sys

from gi.repository import Gio, GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/><arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="ReadOne">
      <arg type="s" name="namespace" direction="in"/><arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="ReadAll">
      <arg type="as" name="namespaces" direction="in"/>
      <arg type="a{sa{sv}}" name="value" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""


def main(argv):
    scheme = GLib.Variant("u", int(argv[1]))
    held = []
    answering = []

    def answer(invocation):
        method = invocation.get_method_name()
        if method == "ReadAll":
            invocation.return_value(GLib.Variant("(a{sa{sv}})", ({"org.freedesktop.appearance":
                                                                   {"color-scheme": scheme}},)))
        elif method == "Read":  # the value in one variant more, as portals before ReadOne give it
            invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", scheme),)))
        else:
            invocation.return_value(GLib.Variant("(v)", (scheme,)))

    def call(_connection, _sender, _path, _interface, method, parameters, invocation):
        print("asked", method, *(parameters.unpack() if method != "ReadAll" else ()), flush=True)
        if answering:
            answer(invocation)
        else:
            held.append(invocation)

    def release():
        answering.append(True)
        while held:
            answer(held.pop(0))
        return GLib.SOURCE_CONTINUE

    def get_property(*_):
        return GLib.Variant("u", 1)

    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.register_object(PATH, info, call, get_property, None)
    Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, None, None)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, release)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: loop.quit() or GLib.SOURCE_REMOVE)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
