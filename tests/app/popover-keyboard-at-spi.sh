#!/bin/bash
# The real program's window (no tray here, so the popover is a window) gone round with the keyboard as a
# person goes round it: Tab and Shift+Tab sent with xdotool, where the focus lands read through AT-SPI, on a
# virtual desktop of its own with a private session bus. On an ordinary day, today's grade on show, then with
# the evening card, a rest card, the cool-down and the ignored list open, each way round comes back to where
# it started, stops only on named controls, reaches every control the window shows, today's grade, "What
# changed…", "Settings…" and "More" among them, and Shift+Tab goes back the way Tab came. The pointer rests
# on the window meanwhile, so the rows hold still. Then the focus is left on "What changed…", another window
# takes the keyboard, and a break that comes due after a minute of typing shows in the program's window all
# the same.
# Usage: popover-keyboard-at-spi.sh <path of the halvrick executable>
set -u

# shellcheck source=SCRIPTDIR/at-spi-session.sh
. "$(dirname "$(readlink -f "$0")")/at-spi-session.sh" popover-keyboard-at-spi "$1"
needs xdotool xmessage
walk() { "$python" "$here/focus-walk.py" Halvrick "$@"; }

# The first run is done, and today has an hour at the computer booked: today's grade shows.
echo '{"hasCompletedFirstRun": true}' >"$XDG_CONFIG_HOME/Halvrick/defaults.json"
today=$(date +%F)
cat >"$XDG_DATA_HOME/Halvrick/stats.json" <<EOF
{"days": {"$today": {"day": "$today", "apps": {}, "sweatingSeconds": 0.0, "meltdownSeconds": 0.0,
 "activeSeconds": 3600.0, "longestStretchSeconds": 1500.0, "promptsShown": 0, "breaksTaken": 0}}}
EOF

# A busy program of its own, so the window has a row to ignore.
"$python" -c 'while True: pass' &
pids+=($!)

# The Debug menu offers what the states need.
start_program HALVRICK_DEBUG=1
wait_for 20 activate || fail "the program did not answer Activate on its session bus"
window_of() { [ "$NAME" = Halvrick ]; }
wait_for 20 program_window window_of >/dev/null || fail "the program's window did not show"
read -r win x y width _ < <(program_window window_of)
xdotool windowfocus --sync "$win" || fail "could not give the program's window the keyboard"
# While the pointer rests on the window's top corner, on no control, the rows hold still; a card that comes
# of itself waits for it to leave.
pointer_in() { xdotool mousemove --sync $((x + width - 6)) $((y + 6)); }
pointer_out() { xdotool mousemove --sync 4 796; }
# Waits until a control named `name` shows: a card may wait its turn behind a heads-up (21 s in the window).
shows() { "$python" "$driver" 40 state "$1" >/dev/null || fail "no \"$1\" showed"; }

# Goes round the window both ways in the state it is in, `what` said as it fails.
round() {
    local what=$1 from=$SECONDS
    shift
    pointer_in
    walk "$@" >"$work/walk.log" 2>&1 \
        || { cat "$work/walk.log" >&2; fail "going round $what (after $((SECONDS - from)) s)"; }
    pointer_out
    echo "popover-keyboard-at-spi: $what ($((SECONDS - from)) s): $(cat "$work/walk.log")"
}
# Chooses `item` in the More menu, in its Debug submenu with `debug` given.
choose() {
    at_spi press More || fail "could not open the More menu"
    if [ $# -gt 1 ]; then
        at_spi act Debug ShowMenu || fail "no Debug in the More menu"
    fi
    at_spi press "$1" >/dev/null || fail "no \"$1\" in the More menu"
}

shows "What changed…"
# Forced chill, whatever else the machine runs: no heat heads-up takes the card slot meanwhile.
choose "Force Chill" debug
round "an ordinary day" "Today's grade" "What changed…" "Settings…" More
choose "Run the evening check now" debug
shows Goodnight
round "the evening card" Goodnight
at_spi press Goodnight >/dev/null || fail "could not say Goodnight"
choose "Ask for a rest now" debug
shows "Not now"
round "a rest card" "Not now"
at_spi press "Not now" >/dev/null || fail "could not answer the break with \"Not now\""
choose "Cool down (1 min)"
cooling_from=$SECONDS
shows Stop
round "the cool-down" Stop
# Only a round that ended while the cool-down lasts went round the cool-down.
[ $((SECONDS - cooling_from)) -lt 56 ] \
    || fail "the round of the cool-down ended $((SECONDS - cooling_from)) s after it began, past its 56 s"
at_spi press Stop >/dev/null || fail "could not stop the cool-down"
# The busy program's row ignored (a row named in any other way may be busier), the ignored list open.
ignorable() { at_spi tree 2>/dev/null | sed -n "s/.*push button 'Ignore \([^']*\)'.*/\1/p" | head -n 1; }
can_ignore() { [ -n "$(ignorable)" ]; }
# What else a busy machine runs comes and goes, and can push a row out of the list before it is pressed: a
# row that went is given up for one still there.
for _ in 1 2 3 4 5; do
    wait_for 20 can_ignore || fail "no row offers Ignore"
    ignorable >"$work/ignored"
    if at_spi press "Ignore $(cat "$work/ignored")" >/dev/null 2>&1; then
        ignored=yes
        break
    fi
done
[ -n "${ignored:-}" ] || fail "could not ignore a row"
at_spi press "Ignoring 1 app" >/dev/null || fail "could not open the ignored list"
shows "Show again $(cat "$work/ignored")"
round "the ignored list open" "Show again"
quit_program

# Again, with a break due after a minute at the computer. The focus is left on "What changed…", which the rest
# card hides, and the keyboard goes to another window, where the person types on. Only input counts towards
# the break, so the minute starts with the first Tab, and the walk to "What changed…" must end inside it.
start_program HALVRICK_REST_MINUTES=1
wait_for 20 activate || fail "the program did not answer Activate on its session bus the second time"
wait_for 20 program_window window_of >/dev/null || fail "the program's window did not show the second time"
read -r win _ < <(program_window window_of)
xdotool windowfocus --sync "$win" || fail "could not give the program's window the keyboard"
walking_from=$SECONDS
walk --to "What changed…" || fail "Tab did not reach \"What changed…\""
prompt_shows() { at_spi tree 2>/dev/null | grep -q "push button 'Not now'"; }
prompt_shows && fail "the rest card came before the walk to \"What changed…\" ended ($((SECONDS - walking_from)) s)"
show_another_program 300x100+900+600
xdotool windowfocus --sync "$(elsewhere)" || fail "could not give the other window the keyboard"
# The person types on in the other window until the card shows.
(
    while :; do
        xdotool key --clearmodifiers shift
        sleep 0.5
    done
) &
typist=$!
pids+=("$typist")
wait_for 150 prompt_shows || fail "two minutes and a half of typing in another window brought no rest card to the program's window"
kill "$typist"
quit_program
echo "popover-keyboard-at-spi: the rest card came to the window left with the focus on \"What changed…\""
