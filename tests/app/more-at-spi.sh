#!/bin/bash
# The program window's "More" opened the way switch access and voice control open it: by its Press action
# through AT-SPI, on a virtual desktop of its own with a private session bus and the accessibility bus and
# registry started here. The menu then shows "Vitals…", which its own Press action chooses: the Vitals
# window opens.
# Usage: more-at-spi.sh <path of the halvrick executable>
set -u

# shellcheck source=SCRIPTDIR/at-spi-session.sh
. "$(dirname "$(readlink -f "$0")")/at-spi-session.sh" more-at-spi "$1"

# Whether a window named "Vitals" is on show (the driver's tree lists the windows four spaces in, the active
# one marked so). The whole tree is read: a grep that stops at the first match would break the driver's pipe.
vitals_shown() { at_spi tree | grep -E "^    [^ ].* 'Vitals'( \(active\))?$" >/dev/null; }

echo '{"hasCompletedFirstRun": true}' >"$XDG_CONFIG_HOME/Halvrick/defaults.json"
# shellcheck disable=SC2119 # nothing changed in its environment
start_program
wait_for 20 activate || fail "the program did not answer Activate on its session bus"

vitals_shown && fail "Vitals was on show before anything asked for it"
at_spi press More || fail "could not press \"More\""
at_spi press "Vitals…" || fail "the menu \"More\" opened by its Press action offers no \"Vitals…\""
wait_for 10 vitals_shown || fail "\"Vitals…\" chosen in the menu opened no Vitals window"

quit_program
echo "$script: \"More\" opened its menu by its Press action, and \"Vitals…\" chosen there opened Vitals"
