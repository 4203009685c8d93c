"""Goes round the program's active window with the keyboard the way a person does, Tab and then Shift+Tab
(keys sent with xdotool to the X server in DISPLAY), and reads where the focus lands through AT-SPI, the way
a screen reader does. Fails unless each way round comes back to where it started, every stop reads as a
control with a name, every control the window shows is reached, and Shift+Tab goes the way Tab came.

A stop is known by the accessible object it is, not by its name, which may change as the focus rests there
(today's grade names the live grade). Each key waits for the focus to move as long as a busy machine may take.

Usage: focus-walk.py <title of the window> [<name of a control that must be reached> ...]
       focus-walk.py <title of the window> --to <name>      (Tab until the control named <name> has the focus)
"""
import importlib.util
import os
import subprocess
import sys
import time

import pyatspi

# The driver's ways of finding the program and naming what it shows.
_spec = importlib.util.spec_from_file_location(
    "at_spi_driver", os.path.join(os.path.dirname(os.path.abspath(__file__)), "at-spi-driver.py"))
driver = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(driver)
children, describe = driver.children, driver.describe

# Roles that name no control: a focus there is a stop nobody can use.
NOT_CONTROLS = {pyatspi.ROLE_PANEL, pyatspi.ROLE_FILLER, pyatspi.ROLE_SCROLL_PANE, pyatspi.ROLE_WINDOW,
                pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_LABEL, pyatspi.ROLE_IMAGE,
                pyatspi.ROLE_SCROLL_BAR, pyatspi.ROLE_UNKNOWN}


def states(accessible):
    try:
        return accessible.getState()
    except Exception:
        return None


def window(title):
    app = driver.application()
    for candidate in children(app) if app is not None else []:
        state = states(candidate)
        if candidate.name == title and state is not None and state.contains(pyatspi.STATE_VISIBLE):
            return candidate
    return None


def shown(accessible, path=()):
    """The descendants that show, depth first, each with its path of indices from `accessible`."""
    for index, child in enumerate(children(accessible)):
        state = states(child)
        if state is None or not state.contains(pyatspi.STATE_SHOWING):
            continue
        here = path + (index,)
        yield Stop(child, here), state
        yield from shown(child, here)


# How long one key may take to move the focus on a busy machine, and the whole walk (the window found and
# both ways round), which the test's time limit counts on.
KEY_SECONDS = 20.0
WALK_SECONDS = 90.0
WALK_DEADLINE = time.monotonic() + WALK_SECONDS


class Stop:
    """A control of the window, known by its object on the bus: two with one name stay apart, and one whose
    name changes stays itself."""

    def __init__(self, accessible, path):
        self.accessible, self.path = accessible, path
        self.name = accessible.name
        self.role = accessible.getRole()
        self.key = accessible.path

    def __eq__(self, other):
        return other is not None and self.key == other.key

    def __hash__(self):
        return hash(self.key)

    def __str__(self):
        return describe(self.accessible)


def controls(win):
    return {stop for stop, state in shown(win)
            if state.contains(pyatspi.STATE_FOCUSABLE) and state.contains(pyatspi.STATE_SENSITIVE)}


def focused(win):
    for stop, state in shown(win):
        if state.contains(pyatspi.STATE_FOCUSED):
            return stop
    return None


def wait_focus_change(win, before, seconds=KEY_SECONDS):
    deadline = time.monotonic() + seconds
    while True:
        now = focused(win)
        if now is not None and now != before:
            return now
        if time.monotonic() > deadline:
            return now
        time.sleep(0.05)


def press(win, keys):
    if time.monotonic() > WALK_DEADLINE:
        fail("the walk took longer than %g s in all" % WALK_SECONDS, win)
    subprocess.run(["xdotool", "key", "--clearmodifiers", keys], check=True)


def trail(stops):
    return " > ".join(str(s) for s in stops)


def step(win, keys, stops):
    """Presses `keys` and returns the stop the focus moves to from the last of `stops`; fails if it moves to
    none or stays."""
    press(win, keys)
    now = wait_focus_change(win, stops[-1])
    if now is None:
        fail("%s left the window without a focus after %s" % (keys, trail(stops)), win)
    if now == stops[-1]:
        fail("%s did not move the focus from %s within %g s, after %s" % (keys, now, KEY_SECONDS, trail(stops)),
             win)
    return now


def go_round(win, keys):
    start = focused(win)
    if start is None:
        fail("no control has the focus to start from", win)
    stops = [start]
    for _ in range(120):
        now = step(win, keys, stops)
        if now == start:
            return stops
        stops.append(now)
    fail("%s never came back to %s: %s" % (keys, start, trail(stops)), win)


def tab_to(win, name):
    """Tabs until the control named `name` holds the focus; fails on a round without it."""
    stops = [focused(win)]
    while stops[-1].name != name:
        now = step(win, "Tab", stops)
        if now == stops[0] or len(stops) > 120:
            fail("Tab never reached %r: %s" % (name, trail(stops + [now])), win)
        stops.append(now)


def fail(message, win=None):
    print("focus-walk: " + message, file=sys.stderr)
    if win is None:
        driver.dump(sys.stderr)
    else:
        print("  what the window shows:", file=sys.stderr)
        for stop, state in shown(win):
            marks = [word for word, s in (("focusable", pyatspi.STATE_FOCUSABLE), ("focused", pyatspi.STATE_FOCUSED))
                     if state.contains(s)]
            print("    %s%s %s" % ("  " * len(stop.path), stop, " ".join(marks)), file=sys.stderr)
    sys.exit(1)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    title, wanted = sys.argv[1], sys.argv[2:]
    deadline = time.monotonic() + 20
    win = window(title)
    while win is None or focused(win) is None:
        if time.monotonic() > deadline:
            fail("no window %r with a focused control" % title, win)
        time.sleep(0.1)
        win = window(title)
    if len(wanted) == 2 and wanted[0] == "--to":
        tab_to(win, wanted[1])
        return
    forth = go_round(win, "Tab")
    back = go_round(win, "shift+Tab")
    for stop in forth:
        if stop.role in NOT_CONTROLS or not stop.name.strip():
            fail("Tab stopped on %s, which names no control: %s" % (stop, trail(forth)), win)
    missing = controls(win) - set(forth)
    if missing:
        fail("Tab never reached %s: %s" % (", ".join(sorted(str(m) for m in missing)), trail(forth)), win)
    for name in wanted:
        if not any(s.name.startswith(name) for s in forth):
            fail("Tab never reached %r: %s" % (name, trail(forth)), win)
    if back != forth[:1] + forth[:0:-1]:
        fail("Shift+Tab went %s, not back the way Tab came: %s" % (trail(back), trail(forth)), win)
    print(trail(forth))


main()
