#!/bin/bash
# The real program's window (no tray here, so the popover is a window) on a virtual desktop of its own with a
# private session bus, a test heads-up on show in its card, the controls found through AT-SPI and the pointer
# moved and clicked with xdotool. The pointer rests on the gear in the active window while the heads-up runs
# out: the card's room stays, the gear with it, and a click there opens Settings.
# Usage: popover-card-goes.sh <path of the halvrick executable>
set -u

# shellcheck source=SCRIPTDIR/at-spi-session.sh
. "$(dirname "$(readlink -f "$0")")/at-spi-session.sh" popover-card-goes "$1"
needs xdotool
edge() { "$python" "$here/pane-edge.py" 20 "$@"; }
# What the desktop showed when a step failed, under a name of this run's own.
tell_more() {
    screen_picture
}

# The program's own window's height now.
height_now() {
    local geometry
    geometry=$(program_window home_window) || return 1
    read -r _ _ _ _ now <<<"$geometry"
    echo "$now"
}
settings_shows() { xdotool search --onlyvisible --name '^Halvrick Settings$' >/dev/null 2>&1; }
# The heads-up's words, as the program logged them when it came.
heads_up() { sed -n 's/.*HEADS-UP: //p' "$work/app.log" | head -n 1; }
heads_up_came() { [ -n "$(heads_up)" ]; }
# Whether the window's tree, read whole (the gear in it), shows the heads-up's card.
card_is() {
    local tree
    tree=$(at_spi tree 2>/dev/null)
    grep -qF "Settings…" <<<"$tree" || return 2
    grep -qF -- "$(heads_up)" <<<"$tree"
}
card_shows() { card_is; }
card_gone() {
    card_is
    [ $? = 1 ]
}

# The test heads-up alone: none of the machine's own heat, which a busy machine would bring in its place.
echo '{"hasCompletedFirstRun": true, "headsUpEnabled": false}' >"$XDG_CONFIG_HOME/Halvrick/defaults.json"
start_program HALVRICK_PEEK=1
wait_for 20 activate || fail "the program did not answer Activate on its session bus"
wait_for 20 home_shows || fail "the program's window did not show"
wait_for 20 heads_up_came || fail "no test heads-up within 20 s"
wait_for 20 card_shows || fail "the heads-up \"$(heads_up)\" showed no card in the window"

read -r win _ _ _ _ < <(program_window home_window)
xdotool windowfocus --sync "$win" || fail "could not give the program's window the keyboard"
# The pointer on the gear, and the gear still there once it rests: rows may come until then.
on_gear() {
    edge at "Settings…" >"$work/gear" 2>/dev/null || return 1
    read -r gx gy <"$work/gear"
    xdotool mousemove --sync "$gx" "$gy"
    [ "$(edge at "Settings…" 2>/dev/null)" = "$gx $gy" ]
}
wait_for 20 on_gear || fail "the pointer could not come to rest on the gear"
card_shows || fail "the heads-up's card was gone before the pointer came to rest"
height=$(height_now) || fail "the program's window went"
# The card outlasts the bubble: some twenty seconds after it came.
wait_for 60 card_gone || fail "the heads-up's card was still on show a minute later"
xdotool click 1
wait_for 20 settings_shows ||
    fail "a click on the gear at $gx,$gy, where the pointer rested as the heads-up ran out, opened no Settings" \
        "(the window went from $height to $(height_now) px high)"
echo "popover-card-goes: the heads-up ran out under the pointer resting on the gear, and a click there opened Settings"
quit_program
