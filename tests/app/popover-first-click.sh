#!/bin/bash
# The real program's window (no tray here, so the popover is a window) clicked the moment the pointer comes
# onto it, on a virtual desktop of its own with a private session bus, while busy programs start and end so
# that its rows come and go and the footer moves with them. Another program has the keyboard before each
# click, so the press is what activates the window. Twenty clicks, the pointer moving onto the gear or onto
# "More" and pressing at once: each opens Settings or the More menu. Settings closes before the next click,
# which is then the first after closing a window the program opened.
# Usage: popover-first-click.sh <path of the halvrick executable>
set -u

# shellcheck source=SCRIPTDIR/at-spi-session.sh
. "$(dirname "$(readlink -f "$0")")/at-spi-session.sh" popover-first-click "$1"
needs xdotool xmessage
edge() { "$python" "$here/pane-edge.py" "$@"; }
# What the desktop showed when a step failed, under a name of this run's own.
tell_more() {
    screen_picture
}

window_of() { [ "$NAME" = Halvrick ]; }
show_another_program 300x100+900+650 30
settings_shows() { xdotool search --onlyvisible --name '^Halvrick Settings$' >/dev/null 2>&1; }
settings_gone() { ! settings_shows; }
menu_shows() { edge 0 shows "Roast card…" 2>/dev/null; }
menu_gone() { ! menu_shows; }
# Closes the More menu, which holds the keyboard, and Settings, each on Escape.
close_opened() {
    if menu_shows; then
        xdotool key --clearmodifiers Escape
        wait_for 20 menu_gone || fail "the More menu did not close on Escape"
    fi
    if settings_shows; then
        xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Halvrick Settings$' | head -n 1)" \
            key --clearmodifiers Escape
        wait_for 20 settings_gone || fail "Settings did not close on Escape"
    fi
}

# Busy programs of their own, two processes under each name, each busy a few seconds at a time and out of
# step with the other: rows come, go and trade places all along. Each process ends by itself.
for name in busyloop busywork; do
    cp "$(readlink -f "$python")" "$work/$name"
done
busy() {
    local name=$1 seconds=$2 pause=$3
    while :; do
        for _ in 1 2; do
            "$work/$name" -c "import time
end = time.monotonic() + $seconds
while time.monotonic() < end: pass" &
        done
        wait
        sleep "$pause"
    done
}
busy busyloop 5 3 &
pids+=($!)
busy busywork 3 4 &
pids+=($!)

echo '{"hasCompletedFirstRun": true}' >"$XDG_CONFIG_HOME/Halvrick/defaults.json"
# shellcheck disable=SC2119 # nothing changed in its environment
start_program
wait_for 20 activate || fail "the program did not answer Activate on its session bus"
wait_for 20 program_window window_of >/dev/null || fail "the program's window did not show"

# Each click must act: once the pointer is on the window, nothing moves under it, whatever the rows do.
rounds=20
for round in $(seq 1 "$rounds"); do
    if [ $((round % 2)) = 1 ]; then
        control="Settings…" opened="Settings"
    else
        control="More" opened="the More menu"
    fi
    xdotool mousemove --sync 4 796
    xdotool windowfocus --sync "$(elsewhere)" || fail "could not give the other program the keyboard"
    edge 20 left || fail "the program's window stayed active with the keyboard in another program"
    : >"$work/why"
    edge 20 click "$control" >"$work/aimed" || fail "could not click \"$control\""
    if [ "$control" = More ]; then
        edge 10 shows "Roast card…" 2>"$work/why" && acted=1 || acted=0
    else
        wait_for 10 settings_shows && acted=1 || acted=0
    fi
    if [ "$acted" = 0 ]; then
        edge 20 at "$control" >"$work/now" 2>/dev/null || echo "gone" >"$work/now"
        fail "a click on \"$control\" at $(cat "$work/aimed") opened no $opened (click $round of $rounds;" \
            "it stands at $(cat "$work/now") now)" "$(cat "$work/why")"
    fi
    close_opened
done
echo "popover-first-click: $rounds clicks, each the moment the pointer came, each opened what it was for"
quit_program
