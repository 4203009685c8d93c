"""Scrolls the running program's "Details" pane as a person's scrolling may leave it, through AT-SPI on the
accessibility bus of the session bus in the environment, says where a control shows on the screen, and clicks
one the moment the pointer comes onto it. Each command waits for its control (and the pane) to show, and fails
with what the program shows.

Usage: pane-edge.py <seconds> cut <name>     (scrolls so that an edge of the pane cuts the control off by
                                              one pixel; prints "<x> <y>", the middle of what shows of it)
       pane-edge.py <seconds> middle <name>  (scrolls so that the control shows in the middle of the pane;
                                              prints "<x> <y>", its middle)
       pane-edge.py <seconds> where <name>   (prints "<x> <y>", the middle of the control, which must show
                                              whole in the pane)
       pane-edge.py <seconds> offset         (prints how far the pane is scrolled)
       pane-edge.py <seconds> left           (waits until no window of the program is active: the
                                              keyboard went to another program)
       pane-edge.py <seconds> at <name>      (prints "<x> <y>", the middle of the control, anywhere in a
                                              window of the program)
       pane-edge.py <seconds> click <name>   (moves the pointer onto the middle of the control and clicks
                                              once the program shows it there, through the accessibility
                                              registry's pointer; prints "<x> <y>", where it clicked)
       pane-edge.py <seconds> shows <name>   (waits until a control of that name shows)
A name that ends in "*" is a name's beginning: today's grade carries the live grade.
"""
import importlib.util
import os
import sys
import time

import pyatspi

spec = importlib.util.spec_from_file_location(
    "driver", os.path.join(os.path.dirname(os.path.abspath(__file__)), "at-spi-driver.py"))
driver = importlib.util.module_from_spec(spec)
spec.loader.exec_module(driver)

PANE = "Details"


def extents(accessible):
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def scroll_bar(pane, path):
    # Qt keeps the bar in a container of its own, under the pane or beside its viewport.
    for root in (pane, pane.parent):
        for accessible, _ in driver.walk(root):
            try:
                if accessible.getRole() == pyatspi.ROLE_SCROLL_BAR:
                    return accessible.queryValue()
            except Exception:
                continue
    driver.fail("the pane %r shows no scroll bar: its content fits" % PANE, path)


def control_named(seconds, name):
    if not name.endswith("*"):
        return driver.wait_for_control(seconds, name, labels=False)
    deadline = time.monotonic() + seconds
    while True:
        for accessible, path in driver.controls():
            if accessible.name.startswith(name[:-1]) and accessible.getRole() != pyatspi.ROLE_LABEL:
                return accessible, path
        if time.monotonic() > deadline:
            driver.fail("no visible control named %r after %g s" % (name, seconds))
        time.sleep(0.1)


def where(seconds, name):
    pane, _ = driver.wait_for_control(seconds, PANE)
    control, path = control_named(seconds, name)
    _, pane_y, _, pane_height = extents(pane)
    x, y, width, height = extents(control)
    if y < pane_y or y + height > pane_y + pane_height:
        driver.fail("%r (%d px at y %d) does not show whole in the pane (%d px at y %d)"
                    % (name, height, y, pane_height, pane_y), path)
    print("%d %d" % (x + width // 2, y + height // 2))


def pane_of(seconds):
    pane, path = driver.wait_for_control(seconds, PANE)
    return pane, path, scroll_bar(pane, path)


def scroll_to(seconds, control, path, bar, offset, top):
    """Sets the pane's offset and waits until the control's top is where it puts it."""
    bar.currentValue = offset
    deadline = time.monotonic() + seconds
    while extents(control)[1] != top:
        if time.monotonic() > deadline:
            driver.fail("the pane scrolled to %g left the control at y %d, not %d"
                        % (offset, extents(control)[1], top), path)
        time.sleep(0.05)


def place(seconds, name, middle):
    pane, _, bar = pane_of(seconds)
    control, path = control_named(seconds, name)
    _, pane_y, _, pane_height = extents(pane)
    x, y, width, height = extents(control)
    scrolled = bar.currentValue
    # Where the control sits in the pane's content.
    at = y - pane_y + int(scrolled)
    if middle:
        offset = at + height // 2 - pane_height // 2
        choices = [(offset, y - (offset - scrolled), (height - 1) // 2)]
    else:
        # Cut at the lower edge where the content reaches so far, else at the upper one.
        below = at + height - pane_height - 1
        above = at + 1
        choices = [(below, pane_y + pane_height - height + 1, (height - 1) // 2),
                   (above, pane_y - 1, 1 + (height - 1) // 2)]
    for offset, top, half in choices:
        if bar.minimumValue <= offset <= bar.maximumValue:
            scroll_to(seconds, control, path, bar, offset, top)
            print("%d %d" % (x + width // 2, top + half))
            return
    driver.fail("the pane (%d px tall, scrolling %g to %g) cannot put %r (%d px at %d) there"
                % (pane_height, bar.minimumValue, bar.maximumValue, name, height, at), path)


def middle(seconds, name):
    control, _ = control_named(seconds, name)
    x, y, width, height = extents(control)
    return x + width // 2, y + height // 2


def click(seconds, name):
    """Moves the pointer onto the control and clicks it at once, as a person's pointer comes in and clicks
    in one motion. What the program shows may change while the pointer is on its way; the pointer follows
    the control until the program, asked after the pointer came, answers with the control where the pointer
    is. From then on nothing may move under it: the click lands where the program last showed the control."""
    deadline = time.monotonic() + seconds
    x, y = middle(seconds, name)
    while True:
        pyatspi.Registry.generateMouseEvent(x, y, pyatspi.MOUSE_ABS)
        # The first answer comes after the program has taken in the pointer's coming, which reached it
        # before the question; the second is what it shows with the pointer on it.
        middle(seconds, name)
        now = middle(seconds, name)
        if now == (x, y):
            break
        if time.monotonic() > deadline:
            driver.fail("%r kept moving away from the pointer for %g s" % (name, seconds))
        x, y = now
    pyatspi.Registry.generateMouseEvent(x, y, pyatspi.MOUSE_B1C)
    print("%d %d" % (x, y))


def wait_left(seconds):
    deadline = time.monotonic() + seconds
    while True:
        app = driver.application()
        active = ["no program on the bus"]
        if app is not None:
            active = [driver.describe(window) for window in driver.children(app)
                      if window.getState().contains(pyatspi.STATE_ACTIVE)]
            if not active:
                return
        if time.monotonic() > deadline:
            driver.fail("after %g s, still active: %s" % (seconds, ", ".join(active)))
        time.sleep(0.1)


def main():
    if len(sys.argv) == 3 and sys.argv[2] == "left":
        wait_left(float(sys.argv[1]))
    elif len(sys.argv) == 3 and sys.argv[2] == "offset":
        print(int(pane_of(float(sys.argv[1]))[2].currentValue))
    elif len(sys.argv) == 4 and sys.argv[2] == "where":
        where(float(sys.argv[1]), sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[2] == "at":
        print("%d %d" % middle(float(sys.argv[1]), sys.argv[3]))
    elif len(sys.argv) == 4 and sys.argv[2] == "click":
        click(float(sys.argv[1]), sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[2] == "shows":
        control_named(float(sys.argv[1]), sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[2] in ("cut", "middle"):
        place(float(sys.argv[1]), sys.argv[3], sys.argv[2] == "middle")
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
