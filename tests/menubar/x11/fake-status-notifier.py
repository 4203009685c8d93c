#!/usr/bin/env python3
# A StatusNotifierItem watcher for the tray tests, on the session bus it is started in, with a host of its own
# that comes and goes on command. It writes one line per event into the file named: "Watching" once it owns
# the watcher's name, "Item <service>" for each item registered with it, "Host" and "No host" as its host
# registers and unregisters. SIGUSR1 registers its host, SIGUSR2 unregisters it; SIGTERM ends it, and the
# watcher's name goes with it. When another owner has the name, it says so and exits 1 at once rather than
# waiting behind it. With --bare, it answers for its properties but leaves them out of what it says of itself.
# Usage: fake-status-notifier.py [--host] [--bare] <record file>
import signal
import sys

import dbus
import dbus.exceptions
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.kde.StatusNotifierWatcher"
PATH = "/StatusNotifierWatcher"
PROPERTIES = "org.freedesktop.DBus.Properties"
# What the watcher says of itself: an item reads the watcher's properties through it.
INTROSPECTION = """<node>
 <interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
  <signal name="StatusNotifierHostUnregistered"/>
 </interface>
 <interface name="org.freedesktop.DBus.Properties">
  <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
  <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
 </interface>
 <interface name="org.freedesktop.DBus.Introspectable">
  <method name="Introspect"><arg type="s" direction="out"/></method>
 </interface>
</node>"""


class Watcher(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, PATH)
        self.record = record
        self.items = []
        self.host = False

    def write(self, line):
        with open(self.record, "a") as f:
            f.write(line + "\n")

    def values(self):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(self.host),
            "ProtocolVersion": dbus.Int32(0),
        }

    def set_host(self, up):
        if up == self.host:
            return
        self.host = up
        self.write("Host" if up else "No host")
        if up:
            self.StatusNotifierHostRegistered()
        else:
            self.StatusNotifierHostUnregistered()

    @dbus.service.method(NAME, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # An item names its service, or its object path on the connection that calls.
        if service.startswith("/"):
            service = sender + service
        if service not in self.items:
            self.items.append(service)
        self.write("Item %s" % service)
        self.StatusNotifierItemRegistered(service)

    @dbus.service.method(NAME, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        self.set_host(True)

    @dbus.service.signal(NAME, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.signal(NAME, signature="s")
    def StatusNotifierItemUnregistered(self, service):
        pass

    @dbus.service.signal(NAME, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    @dbus.service.signal(NAME, signature="")
    def StatusNotifierHostUnregistered(self):
        pass

    @dbus.service.method("org.freedesktop.DBus.Introspectable", out_signature="s")
    def Introspect(self):
        if "--bare" in sys.argv[1:-1]:
            return "\n".join(line for line in INTROSPECTION.splitlines() if "<property " not in line)
        return INTROSPECTION

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.values()[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.values()


def owner(bus):
    try:
        daemon = dbus.Interface(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"), "org.freedesktop.DBus")
        return "process %d" % daemon.GetConnectionUnixProcessID(daemon.GetNameOwner(NAME))
    except dbus.exceptions.DBusException:
        return "a process that has left since"


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
record = sys.argv[-1]
watcher = Watcher(bus, record)
if "--host" in sys.argv[1:-1]:
    watcher.host = True
try:
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
except dbus.exceptions.NameExistsException:
    sys.exit("fake-status-notifier: %s is owned already, by %s" % (NAME, owner(bus)))
# The commands are heard before the watcher says it is there.
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, lambda: watcher.set_host(True) or True)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR2, lambda: watcher.set_host(False) or True)
watcher.write("Watching")
if watcher.host:
    watcher.write("Host")
GLib.MainLoop().run()
