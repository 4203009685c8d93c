#!/bin/bash
# A menu and a drop-down as a screen reader, switch access or voice control reach them: through AT-SPI on a
# virtual desktop of its own. The sample weekly card's "Share…" menu, with "Copy Image" pressed by its action, closes
# instead of staying over the window; the Artwork Lab's drop-downs give their current choice as their text.
# Usage: widgets-at-spi.sh <path of the halvrick executable>
set -u

# shellcheck source=SCRIPTDIR/at-spi-session.sh
. "$(dirname "$(readlink -f "$0")")/at-spi-session.sh" widgets-at-spi "$1"

# Whether a control of that name is on show. The whole tree is read: a grep that stops at the first match
# would break the driver's pipe.
on_show() { at_spi tree | grep -F "'$1'" >/dev/null; }

# The text of the drop-down named $1, and the choices of its list, one a line, the text first.
drop_down() {
    "$python" - "$driver" "$1" <<'PYTHON'
import importlib.util
import sys

spec = importlib.util.spec_from_file_location("driver", sys.argv[1])
driver = importlib.util.module_from_spec(spec)
spec.loader.exec_module(driver)
box, path = driver.wait_for_control(20, sys.argv[2], labels=False)
try:
    text = box.queryText()
except NotImplementedError:
    driver.fail("%s has no Text interface" % driver.describe(box), path)
print(text.getText(0, text.characterCount))


def names(accessible):
    for child in driver.children(accessible):
        if child.getRole() == driver.pyatspi.ROLE_LIST_ITEM:
            yield child.name
        yield from names(child)


print("\n".join(names(box)))
PYTHON
}

echo '{"hasCompletedFirstRun": true}' >"$XDG_CONFIG_HOME/Halvrick/defaults.json"
start_program HALVRICK_DEBUG=1
wait_for 20 activate || fail "the program did not answer Activate on its session bus"

at_spi press More || fail "could not press \"More\""
at_spi act Debug ShowMenu || fail "the menu \"More\" offers no \"Debug\" with HALVRICK_DEBUG set"
at_spi press "Wrapped with sample data" || fail "the menu \"Debug\" offers no \"Wrapped with sample data\""
at_spi press "Share…" || fail "the weekly card shows no \"Share…\""
at_spi press "Copy Image" || fail "\"Share…\" pressed by its action offered no \"Copy Image\""
wait_for 10 eval '! on_show "Copy Image"' ||
    fail "the Share menu stayed open after \"Copy Image\" was pressed by its action"

# Asked again, as a second start asks, whether or not the card's window took its place.
activate || fail "the program did not answer Activate a second time"
at_spi press More || fail "could not press \"More\" a second time"
at_spi act Debug ShowMenu || fail "the menu \"More\" offers no \"Debug\" with HALVRICK_DEBUG set"
at_spi press "Artwork Lab" || fail "the menu \"Debug\" offers no \"Artwork Lab\""
for chooser in Eyes Mouth; do
    read_out=$(drop_down "$chooser") || fail "could not read the drop-down \"$chooser\""
    choice=$(head -n 1 <<<"$read_out")
    if [ -z "$choice" ] || [ "$choice" = "$chooser" ]; then
        fail "the drop-down \"$chooser\" gave \"$choice\" as its text, not its current choice"
    fi
    tail -n +2 <<<"$read_out" | grep -Fx -- "$choice" >/dev/null ||
        fail "the drop-down \"$chooser\" gave \"$choice\", which its list does not offer:" $'\n' "$read_out"
done

quit_program
echo "$script: the Share menu closed after its item's action; the drop-downs gave their choice ($choice for Mouth)"
