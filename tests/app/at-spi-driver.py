"""Drives the running program the way assistive technology does: through AT-SPI on the accessibility bus of
the session bus in the environment. Each command waits for its control (shown, in the program's tree) and
fails with the path it tried and the program's tree.

Usage: at-spi-driver.py <seconds> press <name> [<text in the same window>]
       at-spi-driver.py <seconds> toggle <name>    (prints "checked" or "unchecked" once the state changed)
       at-spi-driver.py <seconds> state <name>     (prints "checked" or "unchecked")
       at-spi-driver.py <seconds> tree             (prints the program's tree of visible controls)
       at-spi-driver.py <seconds> act <name> <action>  (runs the control's action of that name, e.g. Increase)
       at-spi-driver.py <seconds> value <name>     (prints the control's current value)
       at-spi-driver.py <seconds> focus <name>     (puts the keyboard focus on the control)
       at-spi-driver.py <seconds> focused <name>   (waits until the control named so holds the focus)
       at-spi-driver.py <seconds> key <keysym>     (types the key, e.g. 0xff0d for Return, into the
                                                    window that holds the focus)
       at-spi-driver.py <seconds> text <name>      (prints the text of the field, quoted as JSON)
       at-spi-driver.py <seconds> listen           (listens for the focus events as a screen reader does,
                                                    says "listening" once registered, and runs until ended)
"""
import json
import sys
import time

import pyatspi

APPLICATION = "Halvrick"


def describe(accessible):
    try:
        return "%s %r" % (accessible.getRoleName(), accessible.name)
    except Exception as error:  # gone meanwhile
        return "(gone: %s)" % error


def children(accessible):
    try:
        return [child for child in accessible if child is not None]
    except Exception:
        return []


def is_visible(accessible):
    try:
        return accessible.getState().contains(pyatspi.STATE_VISIBLE)
    except Exception:
        return False


def is_active(window):
    try:
        return window.getState().contains(pyatspi.STATE_ACTIVE)
    except Exception:
        return False


def is_focused(accessible):
    try:
        return accessible.getState().contains(pyatspi.STATE_FOCUSED)
    except Exception:
        return False


def walk(accessible, path=()):
    """Every visible descendant with its path from the application, depth first."""
    for child in children(accessible):
        if not is_visible(child):
            continue
        here = path + (describe(child),)
        yield child, here
        yield from walk(child, here)


def application():
    """The program on the bus: the newest of that name that shows a window, as a copy that ended may still be
    listed for a while after it."""
    found = None
    for app in children(pyatspi.Registry.getDesktop(0)):
        try:
            if app.name == APPLICATION and (found is None or children(app)):
                found = app
        except Exception:
            continue
    return found


def texts_in(window):
    found = []
    for accessible, _ in walk(window):
        for text in (accessible.name, accessible.description):
            if text:
                found.append(text)
    return found


def controls(context=None):
    """Every visible control of the program's visible windows (those that also show `context`, when given),
    each with its path from the application."""
    app = application()
    if app is None:
        return
    for window in children(app):
        if not is_visible(window):
            continue
        if context is not None and context != window.name and context not in texts_in(window):
            continue
        for accessible, path in walk(window):
            yield accessible, (describe(app), describe(window)) + path


def find(name, context=None, labels=True):
    """The first visible control named `name` (in a window that also shows `context`), with its path; with
    `labels` false, a label that names it is passed over."""
    for accessible, path in controls(context):
        if accessible.name == name and (labels or accessible.getRole() != pyatspi.ROLE_LABEL):
            return accessible, path
    return None, None


def dump(out):
    app = application()
    if app is None:
        names = [describe(child) for child in children(pyatspi.Registry.getDesktop(0))]
        print("  no application %r on the accessibility bus; there are: %s" % (APPLICATION, names), file=out)
        return
    print("  the program's tree (visible controls):", file=out)
    for window in children(app):
        print("    " + describe(window) + ("" if is_visible(window) else " (hidden)")
              + (" (active)" if is_active(window) else ""), file=out)
        if is_visible(window):
            for accessible, path in walk(window):
                print("    " + "  " * len(path) + path[-1] + (" (focused)" if is_focused(accessible) else ""),
                      file=out)


def fail(message, path=None):
    print("at-spi: " + message, file=sys.stderr)
    if path:
        print("  path tried: " + " > ".join(path), file=sys.stderr)
    dump(sys.stderr)
    sys.exit(1)


def wait_for_control(seconds, name, context=None, labels=True):
    deadline = time.monotonic() + seconds
    while True:
        accessible, path = find(name, context, labels)
        if accessible is not None:
            return accessible, path
        if time.monotonic() > deadline:
            where = " in a window showing %r" % context if context else ""
            fail("no visible control %r%s after %g s" % (name, where, seconds),
                 (APPLICATION, "any window", name))
        time.sleep(0.1)


def do_action(accessible, path, action_name):
    try:
        action = accessible.queryAction()
    except NotImplementedError:
        fail("%s has no Action interface" % describe(accessible), path)
    names = [action.getName(index) for index in range(action.nActions)]
    if action_name not in names:
        fail("%s offers the actions %s, not %r" % (describe(accessible), names, action_name), path)
    if not action.doAction(names.index(action_name)):
        fail("%s refused its action %r" % (describe(accessible), action_name), path)


def checked(accessible):
    return accessible.getState().contains(pyatspi.STATE_CHECKED)


def state_word(is_checked):
    return "checked" if is_checked else "unchecked"


def focused_control():
    """The visible control that holds the keyboard focus, with its path, or none. A window that lost the
    keyboard may still say a control of its own has it: the active window is asked first."""
    app = application()
    if app is None:
        return None, None
    windows = sorted((window for window in children(app) if is_visible(window)),
                     key=lambda window: not is_active(window))
    for window in windows:
        for accessible, path in walk(window):
            if is_focused(accessible):
                return accessible, (describe(app), describe(window)) + path
    return None, None


def wait_for_focus(seconds, name):
    deadline = time.monotonic() + seconds
    while True:
        accessible, path = focused_control()
        if accessible is not None and accessible.name == name:
            return
        if time.monotonic() > deadline:
            held = describe(accessible) if accessible is not None else "nothing"
            fail("the focus is on %s, not on %r, after %g s" % (held, name, seconds), path)
        time.sleep(0.1)


def listen():
    """Registered for events, as every screen reader is, the program's AT-SPI bridge holds each key event
    until the registry has told the listeners of it."""
    pyatspi.Registry.registerEventListener(lambda event: None, "object:state-changed:focused", "focus:")
    print("listening", flush=True)
    pyatspi.Registry.start()


def main():
    if len(sys.argv) == 3 and sys.argv[2] == "tree":
        dump(sys.stdout)
        return
    if len(sys.argv) == 3 and sys.argv[2] == "listen":
        listen()
        return
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    seconds, command, name = float(sys.argv[1]), sys.argv[2], sys.argv[3]
    # A call the program answers once its action has run, such as a press that opens a window, takes as long
    # as the command may: on a busy machine that is more than AT-SPI's own 800 ms.
    pyatspi.setTimeout(max(800, int(seconds * 1000)), 15000)
    if command == "key":
        pyatspi.Registry.generateKeyboardEvent(int(name, 0), None, pyatspi.KEY_SYM)
        return
    if command == "focused":
        wait_for_focus(seconds, name)
        return
    context = sys.argv[4] if len(sys.argv) > 4 and command != "act" else None
    # A field's label bears its name too.
    accessible, path = wait_for_control(seconds, name, context, labels=command not in ("act", "value", "focus", "text"))
    if command == "act" and len(sys.argv) == 5:
        do_action(accessible, path, sys.argv[4])
    elif command == "value":
        try:
            print(accessible.queryValue().currentValue)
        except NotImplementedError:
            fail("%s has no Value interface" % describe(accessible), path)
    elif command == "focus":
        try:
            if not accessible.queryComponent().grabFocus():
                fail("%s refused the focus" % describe(accessible), path)
        except NotImplementedError:
            fail("%s has no Component interface" % describe(accessible), path)
    elif command == "press":
        do_action(accessible, path, "Press")
    elif command == "state":
        print(state_word(checked(accessible)))
    elif command == "text":
        try:
            print(json.dumps(accessible.queryText().getText(0, -1)))
        except NotImplementedError:
            fail("%s has no Text interface" % describe(accessible), path)
    elif command == "toggle":
        was = checked(accessible)
        do_action(accessible, path, "Toggle")
        deadline = time.monotonic() + seconds
        while checked(accessible) == was:
            if time.monotonic() > deadline:
                fail("%s stayed %s after its Toggle action" % (describe(accessible), state_word(was)), path)
            time.sleep(0.1)
        print(state_word(not was))
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
