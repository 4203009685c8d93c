#!/usr/bin/env python3
# A notification server for the end-to-end tests, on the session bus it is started in: it numbers
# notifications from 1 and writes one line per call into the file named, "Notify <number> <body>" or
# "Close <number>". With --refuse it answers every Notify with an error and writes "Refused <body>". With
# --answer-after SECONDS it shows a notification at once but answers its Notify only that much later, as a
# server busy starting up does, and writes "Answered <number>" as it answers. With --others N it starts with
# N notifications of other programs on show, "Mail 1"... (written as their Notify lines), so that its own
# numbering goes on from N + 1, as a server that restarted while another program's mail came in. With
# --take-over it takes the name from the server that has it, which gives it up (every server here lets a
# later one take over), and writes "Lost" when a later one takes the name from it. The file appears once
# the server owns its name; when another owner has it and --take-over is not given, the server says so and
# exits 1 at once rather than waiting behind it.
# Usage: fake-notifications.py [--refuse] [--answer-after SECONDS] [--others N] [--take-over] <record file>
import argparse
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
    def __init__(self, bus, options):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.record = options.record
        self.refuses = options.refuse
        self.answer_after = options.answer_after
        self.next = 1
        for _ in range(options.others):
            self.write("Notify %d Mail %d" % (self.next, self.next))
            self.next += 1

    def write(self, line):
        with open(self.record, "a") as f:
            f.write(line + "\n")

    @dbus.service.method(INTERFACE, in_signature="susssasa{sv}i", out_signature="u",
                         async_callbacks=("answer", "fail"))
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout, answer, fail):
        if self.refuses:
            self.write("Refused %s" % " ".join(body.split()))
            fail(Refused("Not now."))
            return
        number = replaces or self.next
        if not replaces:
            self.next += 1
        self.write("Notify %d %s" % (number, " ".join(body.split())))
        if self.answer_after <= 0:
            answer(number)
            return

        def late():
            self.write("Answered %d" % number)
            answer(number)
            return False

        GLib.timeout_add(int(self.answer_after * 1000), late)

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


parser = argparse.ArgumentParser()
parser.add_argument("--refuse", action="store_true")
parser.add_argument("--answer-after", type=float, default=0)
parser.add_argument("--others", type=int, default=0)
parser.add_argument("--take-over", action="store_true")
parser.add_argument("record")
options = parser.parse_args()

DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
try:
    name = dbus.service.BusName(INTERFACE, bus, allow_replacement=True, replace_existing=options.take_over,
                                do_not_queue=True)
except dbus.exceptions.NameExistsException:
    sys.exit("fake-notifications: %s is owned already, by %s" % (INTERFACE, owner(bus)))
server = Server(bus, options)
bus.add_signal_receiver(lambda lost: server.write("Lost") if lost == INTERFACE else None, signal_name="NameLost",
                        dbus_interface="org.freedesktop.DBus", path="/org/freedesktop/DBus")
open(options.record, "a").close()
GLib.MainLoop().run()
