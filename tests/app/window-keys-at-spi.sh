#!/bin/bash
# The real program's windows answering keys as a person types them, with xdotool and through AT-SPI, on a
# virtual desktop of its own with a private session bus (no tray here, so the popover is a window). Return,
# and then Space, held a second and a half on a row's Ignore, the X server repeating it all the while,
# ignore that one application. In Settings ▸ Focus, Return on "Add reminder…" opens the reminder editor,
# and Return on the editor's "Cancel" closes it storing nothing, though the editor's default is "Save".
# Usage: window-keys-at-spi.sh <path of the halvrick executable>
set -u

# shellcheck source=SCRIPTDIR/at-spi-session.sh
. "$(dirname "$(readlink -f "$0")")/at-spi-session.sh" window-keys-at-spi "$1"
if ! command -v xdotool >/dev/null; then
    echo "window-keys-at-spi: xdotool is missing: skipped" >&2
    exit 77
fi
defaults="$XDG_CONFIG_HOME/Halvrick/defaults.json"

tell_more() {
    echo "  defaults.json: $(cat "$defaults" 2>/dev/null)"
}

# How many applications defaults.json holds as ignored.
ignored_count() {
    "$python" -c 'import json, sys
try:
    print(len(json.load(open(sys.argv[1])).get("ignoredAppNames") or {}))
except (OSError, ValueError):
    print(0)' "$defaults"
}
# Whether defaults.json holds any reminder.
has_reminders() { grep -q '"reminders"' "$defaults" 2>/dev/null; }
# Whether a window of that name shows (the driver's tree lists the windows four spaces in, the active one
# marked so). The whole tree is read: a grep that stops at the first match would break the driver's pipe.
window_shown() { at_spi tree | grep -E "^    [^ ].* '$1'( \(active\))?$" >/dev/null; }

echo '{"hasCompletedFirstRun": true}' >"$defaults"
# Two busy programs of its own, under names of their own: rows to ignore.
for n in 1 2; do
    cp "$(command -v yes)" "$work/keyhog$n" || fail "could not copy yes"
    "$work/keyhog$n" >/dev/null &
    pids+=($!)
done

window_of() { home_window; }
window_gone() { ! program_window window_of >/dev/null; }
rows() { at_spi tree | sed -n "s/^ *push button 'Ignore \(.*\)'\( (focused)\)\?$/\1/p"; }
# Whatever else the machine runs, the busy programs make two rows at least.
two_rows() { [ "$(rows | wc -l)" -ge 2 ]; }
held_on=()
# Holds `key` a second and a half on the first row's Ignore in the program's window, the X server repeating
# it all the while, then closes the window with Ctrl+W: by then every repeat before it was handled. The row
# goes and the focus passes to the next row's Ignore, which the repeats do not press: `ignored` applications
# are ignored in all by then. Usage: hold_on_first_row <key> <ignored>
hold_on_first_row() {
    local key=$1 ignored=$2 win row
    wait_for 20 activate || fail "the program did not show its window"
    wait_for 20 program_window window_of >/dev/null || fail "the program's window did not show"
    read -r win _ < <(program_window window_of)
    xdotool windowfocus --sync "$win" || fail "could not give the program's window the keyboard"
    wait_for 30 two_rows || fail "the window does not show two rows to ignore"
    row=$(rows | head -n1)
    at_spi focus "Ignore $row" || fail "could not put the focus on \"Ignore $row\""
    at_spi focused "Ignore $row" || fail "the focus did not come to \"Ignore $row\""
    xdotool keydown "$key"
    sleep 1.5
    xdotool keyup "$key"
    xdotool key ctrl+w
    wait_for 20 window_gone || fail "Ctrl+W did not close the program's window"
    [ "$(ignored_count)" = "$ignored" ] \
        || fail "$key held on \"Ignore $row\" left $(ignored_count) applications ignored, not $ignored"
    held_on+=("$key on \"Ignore $row\"")
}

# shellcheck disable=SC2119 # nothing changed in its environment
start_program
hold_on_first_row Return 1
hold_on_first_row space 2

# Settings ▸ Focus: Return on "Add reminder…", then on the editor's "Cancel".
wait_for 20 activate || fail "the program did not show itself again"
at_spi press "Settings…" || fail "could not open Settings"
at_spi press Focus || fail "could not open the Focus tab"
at_spi focus "Add reminder…" || fail "could not put the focus on \"Add reminder…\""
at_spi focused "Add reminder…" || fail "the focus did not come to \"Add reminder…\""
at_spi key 0xff0d || fail "could not type Return"
wait_for 20 window_shown Reminder || fail "Return on \"Add reminder…\" opened no reminder editor"
# No window manager here gives a new window the keyboard.
editor_of() { [ "$NAME" = Reminder ]; }
read -r editor _ < <(program_window editor_of) || fail "the reminder editor has no window of its own"
xdotool windowfocus --sync "$editor" || fail "could not give the reminder editor the keyboard"
at_spi focus Cancel || fail "could not put the focus on the editor's \"Cancel\""
# Read from the button itself: a page tab of Settings may still say it has the focus.
cancel_focused() { at_spi tree | grep "push button 'Cancel' (focused)$" >/dev/null; }
wait_for 20 cancel_focused || fail "the focus did not come to the editor's \"Cancel\""
at_spi key 0xff0d || fail "could not type Return"
editor_gone() { ! window_shown Reminder; }
wait_for 20 editor_gone || fail "Return on \"Cancel\" did not close the reminder editor"
has_reminders && fail "Return on \"Cancel\" stored a reminder"

quit_program
echo "window-keys-at-spi: ${held_on[0]} and ${held_on[1]}, each held, ignored that one alone; Return opened the reminder editor from \"Add reminder…\" and closed it from its \"Cancel\", storing nothing"
