#!/bin/bash
# The real program's windows answering held keys as a person holds them, on a virtual desktop of its own with a
# window manager (xfwm4), a private session bus and the accessibility bus and registry started here (no tray,
# so the popover is a window). Keys go down and up through xdotool, the X server repeating them all the while
# as it does a keyboard's. With no AT-SPI client listening, Return and then Space held a second and a half on a
# row's Ignore ignore that one application. Then, the program started again with a screen reader's event
# listener registered (Qt's bridge then holds every key event and hands it on later, without its moment) and
# the machine busy: Return held on a row's Ignore ignores one application; Return held on Settings ▸ Focus ▸
# "Delete …" deletes that one reminder and opens nothing; Space held on "Add reminder…" opens the reminder
# editor with nothing typed into its text, and Return on the editor's "Cancel" closes it storing nothing,
# though its default is "Save"; Space held on the roast card's "Save PNG…" opens the save dialog with the name
# it suggests, typed over by nothing.
# Usage: window-keys-at-spi.sh <path of the halvrick executable>
set -u

# shellcheck source=SCRIPTDIR/at-spi-session.sh
. "$(dirname "$(readlink -f "$0")")/at-spi-session.sh" window-keys-at-spi "$1"
needs xdotool xfwm4 import
defaults="$XDG_CONFIG_HOME/Halvrick/defaults.json"

tell_more() {
    screen_picture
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
# The texts of the reminders defaults.json holds, one a line.
reminder_texts() {
    # shellcheck disable=SC2016 # the dollar is the key's, not the shell's
    "$python" -c 'import base64, json, sys
try:
    value = json.load(open(sys.argv[1])).get("reminders") or []
except (OSError, ValueError):
    value = []
if isinstance(value, dict) and "$data" in value:
    value = json.loads(base64.b64decode(value["$data"]))
for reminder in value:
    print(reminder["text"])' "$defaults"
}
# Whether a window of the program's with that title shows.
window_shown() {
    local title=$1
    titled() { [ "$NAME" = "$title" ]; }
    program_window titled >/dev/null
}
window_gone() { ! window_shown "$1"; }
# The text of a field of the program's, as AT-SPI reads it (JSON quoted).
field_text() { at_spi text "$1"; }

echo '{"hasCompletedFirstRun": true}' >"$defaults"
NO_AT_BRIDGE=1 xfwm4 --compositor=off --sm-client-disable >"$work/xfwm4.log" 2>&1 &
pids+=($!)
# Two busy programs of its own, under names of their own, three processes each: rows to ignore whatever else
# the machine runs, and the machine busy.
for n in 1 2; do
    cp "$(command -v yes)" "$work/keyhog$n" || fail "could not copy yes"
    for _ in 1 2 3; do
        "$work/keyhog$n" >/dev/null &
        pids+=($!)
    done
done

# The pointer rests on no window: nothing holds the rows.
xdotool mousemove 5 795

window_of() { home_window; }
rows() { at_spi tree | sed -n "s/^ *push button 'Ignore \(.*\)'\( (focused)\)\?$/\1/p"; }
# Whatever else the machine runs, the busy programs make two rows at least.
two_rows() { [ "$(rows | wc -l)" -ge 2 ]; }
# Holds `key` a second and a half, the X server repeating it all the while.
hold() {
    xdotool keydown "$1"
    sleep 1.5
    xdotool keyup "$1"
}
# Gives the program's window the keyboard and puts the focus on `control` in it.
focus_on() {
    local win
    wait_for 20 activate || fail "the program did not show its window"
    wait_for 20 program_window window_of >/dev/null || fail "the program's window did not show"
    read -r win _ < <(program_window window_of)
    xdotool windowactivate --sync "$win" || fail "could not give the program's window the keyboard"
    at_spi focus "$1" || fail "could not put the focus on \"$1\""
    at_spi focused "$1" || fail "the focus did not come to \"$1\""
}
# The controls that say they have the keyboard focus, one a line.
focused_controls() {
    local tree
    tree=$(at_spi tree) && grep '(focused)$' <<<"$tree"
}
held_on=()
# Holds `key` on the first busy program's Ignore in the program's window, then types Tab, which moves the
# focus on once every repeat before it was handled, whichever road the keys take. The row goes and the focus
# passes to the next row's Ignore, which the repeats do not press: `ignored` applications are ignored in all
# by then.
# Usage: hold_on_first_row <key> <ignored>
hold_on_first_row() {
    local key=$1 ignored=$2 row focused
    wait_for 20 activate || fail "the program did not show its window"
    wait_for 30 two_rows || fail "the window does not show two rows to ignore"
    # A row of its own busy programs. What else a busy machine runs comes and goes, and can push one of them
    # out of the list for a while: a row that went is given up for one still there.
    local _
    for _ in 1 2 3 4 5; do
        row=$(rows | grep -m1 '^keyhog') && at_spi focus "Ignore $row" >/dev/null 2>&1 && break
        row=
    done
    [ -n "$row" ] || fail "could not put the focus on a busy program's Ignore"
    focus_on "Ignore $row"
    hold "$key"
    focused=$(focused_controls)
    xdotool key Tab
    moved_on() { [ "$(focused_controls)" != "$focused" ]; }
    wait_for 20 moved_on || fail "Tab did not move the focus on after $key was held on \"Ignore $row\""
    [ "$(ignored_count)" = "$ignored" ] \
        || fail "$key held on \"Ignore $row\" left $(ignored_count) applications ignored, not $ignored"
    held_on+=("$key on \"Ignore $row\"")
}

# No AT-SPI client listens: Qt marks the key's repeats where it has the time to.
# shellcheck disable=SC2119 # nothing changed in its environment
start_program
hold_on_first_row Return 1
hold_on_first_row space 2
quit_program
echo "window-keys-at-spi: with no listener, ${held_on[0]} and ${held_on[1]}, each held, ignored that one alone"

# A screen reader's event listener, no application ignored, and four reminders.
"$python" "$driver" 20 listen >"$work/listener.log" 2>&1 &
pids+=($!)
wait_for 20 grep -qs listening "$work/listener.log" \
    || fail "the listener did not register: $(cat "$work/listener.log")"
"$python" - "$defaults" <<'PY' || fail "could not lay defaults.json"
import base64, json, sys
reminders = [{"id": "1111111%d-1111-4111-8111-111111111111" % n, "text": text,
              "schedule": {"every": {"minutes": 30}}, "isEnabled": True}
             for n, text in enumerate(["Drink water", "Stretch", "Look away", "Stand up"])]
json.dump({"hasCompletedFirstRun": True,
           "reminders": {"$data": base64.b64encode(json.dumps(reminders).encode()).decode()}},
          open(sys.argv[1], "w"))
PY
start_program LSAN_OPTIONS=fast_unwind_on_malloc=0:suppressions="$here/qt-at-spi-keys.supp"
held_on=()
hold_on_first_row Return 1

# Settings ▸ Focus: Return held on the first reminder's "Delete …", then Escape, which reaches the window
# after every repeat before it: Settings closes.
wait_for 20 activate || fail "the program did not show itself again"
at_spi press "Settings…" || fail "could not open Settings"
at_spi press Focus || fail "could not open the Focus tab"
settings_of() { [ "$NAME" = "Halvrick Settings" ]; }
# Gives Settings, once it shows, the keyboard.
settings_to_front() {
    local settings
    wait_for 20 program_window settings_of >/dev/null || fail "Settings has no window of its own"
    read -r settings _ < <(program_window settings_of)
    xdotool windowactivate --sync "$settings" || fail "could not give Settings the keyboard"
}
settings_to_front
at_spi focus "Delete Drink water" || fail "could not put the focus on \"Delete Drink water\""
at_spi focused "Delete Drink water" || fail "the focus did not come to \"Delete Drink water\""
hold Return
window_shown Reminder && fail "Return held on \"Delete Drink water\" opened the reminder editor"
xdotool key Escape
wait_for 20 window_gone 'Halvrick Settings' \
    || fail "Escape did not close Settings after Return was held on \"Delete Drink water\""
left=$(reminder_texts | tr '\n' ',')
[ "$left" = "Stretch,Look away,Stand up," ] \
    || fail "Return held on \"Delete Drink water\" left the reminders $left"

# Space held on "Add reminder…" opens the editor, its text field with the keyboard; an x typed after it
# reaches the field after every repeat before it. Settings opens again on the tab it showed.
at_spi press "Settings…" || fail "could not open Settings again"
settings_to_front
at_spi focus "Add reminder…" || fail "could not put the focus on \"Add reminder…\""
at_spi focused "Add reminder…" || fail "the focus did not come to \"Add reminder…\""
hold space
wait_for 20 window_shown Reminder || fail "Space held on \"Add reminder…\" opened no reminder editor"
editor_field="Remind me to…"
at_spi focused "$editor_field" || fail "the reminder editor's text field does not have the keyboard"
xdotool key x
typed() { [ "$(field_text "$editor_field")" != '""' ]; }
wait_for 20 typed || fail "the x typed reached no reminder text"
text=$(field_text "$editor_field")
[ "$text" = '"x"' ] || fail "Space held on \"Add reminder…\" typed into the reminder's text: $text"

# Return on the editor's "Cancel" closes it storing nothing, though its default is "Save".
at_spi focus Cancel || fail "could not put the focus on the editor's \"Cancel\""
at_spi focused Cancel || fail "the focus did not come to the editor's \"Cancel\""
xdotool key Return
wait_for 20 window_gone Reminder || fail "Return on \"Cancel\" did not close the reminder editor"
[ "$(reminder_texts | wc -l)" = 3 ] \
    || fail "Return on \"Cancel\" stored a reminder: $(reminder_texts | tr '\n' ',')"
xdotool key Escape
wait_for 20 window_gone 'Halvrick Settings' || fail "Escape did not close Settings"

# The roast card: Space held on "Save PNG…" opens the save dialog with the keyboard in its name; End and an x
# typed after it reach the name after every repeat before it.
at_spi press More || fail "could not open the More menu"
# The menu's item, not a window's button of the same name.
at_spi press "Roast card…" "Vitals…" || fail "no \"Roast card…\" in the More menu"
roast_of() { [ "$NAME" = "Roast card" ]; }
wait_for 20 program_window roast_of >/dev/null || fail "the roast card's window did not show"
read -r roast _ < <(program_window roast_of)
xdotool windowactivate --sync "$roast" || fail "could not give the roast card the keyboard"
at_spi focus "Save PNG…" || fail "could not put the focus on \"Save PNG…\""
at_spi focused "Save PNG…" || fail "the focus did not come to \"Save PNG…\""
hold space
save_field="File name:"
at_spi focused "$save_field" \
    || fail "Space held on \"Save PNG…\" opened no save dialog with the keyboard in its name"
xdotool key End x
named() { [[ $(field_text "$save_field") == *x\" ]]; }
wait_for 20 named || fail "the x typed did not reach the save dialog's name"
name=$(field_text "$save_field")
[[ $name =~ ^\"Halvrick\ Roast\ [0-9]{4}-[0-9]{2}-[0-9]{2}\.pngx\"$ ]] \
    || fail "Space held on \"Save PNG…\" typed into the name the save dialog suggests: $name"
xdotool key Escape
wait_for 20 window_gone "Save As" || fail "Escape did not close the save dialog"
quit_program
echo "window-keys-at-spi: with a listener on a busy machine, ${held_on[0]}, held, ignored that one alone;" \
    "Return held on \"Delete Drink water\" deleted that reminder alone; Space held on \"Add reminder…\" and on" \
    "\"Save PNG…\" typed nothing into the dialog each opened; Return on the editor's \"Cancel\" closed it," \
    "storing nothing"
