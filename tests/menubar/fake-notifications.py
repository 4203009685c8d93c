#!/usr/bin/env python3
# A notification server for the end-to-end test, on the session bus it is started in: it numbers
# notifications from 1 and writes one line per call into the file named, "Notify <number> <body>" or
# "Close <number>". With --refuse it answers every Notify with an error and writes "Refused <body>". The file
# appears once the server owns its name; when another owner has it, the server says so and exits 1 at once
# rather than waiting behind it.
# Usage: fake-notifications.py [--refuse] <record file>
import sys

import dbus
import dbus.exceptions
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

INTERFACE = "org.freedesktop.Notifications"


class Refused(dbus.exceptions.DBusException):
    _dbus_error_name = "org.freedesktop.DBus.Error.AccessDenied"


class Server(dbus.service.Object):
    def __init__(self, bus, record, refuses):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.record = record
        self.refuses = refuses
        self.next = 1

    def write(self, line):
        with open(self.record, "a") as f:
            f.write(line + "\n")

    @dbus.service.method(INTERFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        if self.refuses:
            self.write("Refused %s" % " ".join(body.split()))
            raise Refused("Not now.")
        number = replaces or self.next
        if not replaces:
            self.next += 1
        self.write("Notify %d %s" % (number, " ".join(body.split())))
        return number

    @dbus.service.method(INTERFACE, in_signature="u")
    def CloseNotification(self, number):
        self.write("Close %d" % number)
        self.NotificationClosed(number, 3)

    @dbus.service.signal(INTERFACE, signature="uu")
    def NotificationClosed(self, number, reason):
        pass

    @dbus.service.method(INTERFACE, out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(INTERFACE, out_signature="ssss")
    def GetServerInformation(self):
        return ("fake", "test", "1", "1.2")


def owner(bus):
    try:
        daemon = dbus.Interface(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"), "org.freedesktop.DBus")
        return "process %d" % daemon.GetConnectionUnixProcessID(daemon.GetNameOwner(INTERFACE))
    except dbus.exceptions.DBusException:
        return "a process that has left since"


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
try:
    name = dbus.service.BusName(INTERFACE, bus, do_not_queue=True)
except dbus.exceptions.NameExistsException:
    sys.exit("fake-notifications: %s is owned already, by %s" % (INTERFACE, owner(bus)))
refuses = sys.argv[1] == "--refuse"
record = sys.argv[-1]
Server(bus, record, refuses)
open(record, "a").close()
GLib.MainLoop().run()
