#!/bin/bash
# The real program's window (no tray here, so the popover is a window) under the pointer, on a virtual
# desktop of its own with a private session bus, the controls found and the pane scrolled through AT-SPI,
# the pointer moved and clicked with xdotool.
# A pointer resting on the window holds nothing while another program has the keyboard: a break that comes
# due shows, and the row of a program that ended goes. One click on "What changed…", on today's grade and on
# "Show all again", each cut off by a pixel at the edge of the "Details" pane, acts at once. A click that
# brings the window back from another program lands where it was aimed: on one app's "Show again" in the
# ignored list, which restores that app and no other, while the keyboard's focus was left on another's.
# Usage: popover-pointer.sh <path of the halvrick executable>
set -u

# shellcheck source=SCRIPTDIR/at-spi-session.sh
. "$(dirname "$(readlink -f "$0")")/at-spi-session.sh" popover-pointer "$1"
needs xdotool xmessage
edge() { "$python" "$here/pane-edge.py" 20 "$@"; }

window_of() { [ "$NAME" = Halvrick ]; }
# Waits for the program's window, gives it the keyboard and sets `win`, `x`, `y` and `width`.
to_window() {
    wait_for 20 program_window window_of >/dev/null || fail "the program's window did not show ($1)"
    read -r win x y width _ < <(program_window window_of)
    xdotool windowfocus --sync "$win" || fail "could not give the program's window the keyboard ($1)"
}
# The window's top corner, on no control.
pointer_in() { xdotool mousemove --sync $((x + width - 6)) $((y + 6)); }
pointer_out() { xdotool mousemove --sync 4 796; }

show_another_program 300x100+900+650 30
to_elsewhere() { xdotool windowfocus --sync "$(elsewhere)" || fail "could not give the other window the keyboard"; }
has() { at_spi tree 2>/dev/null | grep -qF "$1"; }
lacks() { ! has "$1"; }

# A busy program of its own, two processes under one name, so the window has a row that may go.
cp "$(readlink -f "$python")" "$work/busyloop"
busy=()
for _ in 1 2; do
    "$work/busyloop" -c 'while True: pass' &
    busy+=($!)
    pids+=($!)
done

echo '{"hasCompletedFirstRun": true}' >"$XDG_CONFIG_HOME/Halvrick/defaults.json"
# A break due after a minute at the computer: after the pointer comes to rest.
start_program HALVRICK_REST_MINUTES=1
wait_for 20 activate || fail "the program did not answer Activate on its session bus"
to_window "at the start"
pointer_out
wait_for 40 has "push button 'Ignore busyloop'" || fail "no row for the busy program within 40 s"
# Resting on the active window, the pointer holds what comes of itself; then the person goes to type in
# another program and the busy program ends.
pointer_in
to_elsewhere
kill "${busy[@]}"
deadline=$((SECONDS + 100))
while [ "$SECONDS" -lt "$deadline" ]; do
    has "push button 'Not now'" && lacks "push button 'Ignore busyloop'" && break
    xdotool key --clearmodifiers shift
    sleep 0.5
done
has "push button 'Not now'" ||
    fail "100 s of typing in another window, the pointer resting on the program's, brought no rest card"
lacks "push button 'Ignore busyloop'" || fail "the row of the program that ended stayed under the resting pointer"
echo "popover-pointer: the rest card came and the ended program's row went, the pointer resting on the window"
quit_program

# Thirty ignored apps, today's grade on show.
{
    printf '{"hasCompletedFirstRun": true, "ignoredAppNames": {'
    for i in $(seq -w 1 30); do
        [ "$i" = 01 ] || printf ', '
        printf '"ignored-app-%s": "Ignored App %s"' "$i" "$i"
    done
    printf '}}\n'
} >"$XDG_CONFIG_HOME/Halvrick/defaults.json"
today=$(date +%F)
cat >"$XDG_DATA_HOME/Halvrick/stats.json" <<EOF2
{"days": {"$today": {"day": "$today", "apps": {}, "sweatingSeconds": 0.0, "meltdownSeconds": 0.0,
 "activeSeconds": 3600.0, "longestStretchSeconds": 1500.0, "promptsShown": 0, "breaksTaken": 0}}}
EOF2
ignored() { grep -o 'Ignored App [0-9]*' "$XDG_CONFIG_HOME/Halvrick/defaults.json" | sort -u | tr '\n' ','; }

start_program
wait_for 20 activate || fail "the program did not answer Activate on its session bus the second time"
to_window "with the ignored apps"
at_spi press "Ignoring 30 apps" >/dev/null || fail "could not open the ignored list"

# The keyboard's focus left on App 03's "Show again", the pane scrolled by the person to App 24's, far
# below it; the person goes to another program, then clicks App 24's "Show again" to come back.
at_spi focus "Show again Ignored App 03" || fail "could not put the focus on App 03's \"Show again\""
at_spi focused "Show again Ignored App 03" || fail "the focus did not go to App 03's \"Show again\""
edge middle "Show again Ignored App 24" >"$work/point" || fail "could not scroll to App 24's \"Show again\""
scrolled=$(edge offset) || fail "could not read how far the pane is scrolled"
to_elsewhere
edge left || fail "the program's window stayed active with the keyboard in another program"
read -r px py <"$work/point"
xdotool mousemove --sync "$px" "$py"
xdotool windowfocus --sync "$win" || fail "could not give the program's window back the keyboard"
# The window's focus comes back with it, far above what shows.
at_spi focused "Show again Ignored App 03" || fail "the focus did not come back to App 03's \"Show again\""
now=$(edge offset) || fail "could not read how far the pane is scrolled once the window came back"
[ "$now" = "$scrolled" ] || fail "the window coming back scrolled the pane from $scrolled to $now"
edge where "Show again Ignored App 24" >"$work/point" || fail "App 24's \"Show again\" left the pane"
read -r px py <"$work/point"
xdotool mousemove --sync "$px" "$py" click 1
restored() { ! ignored | grep -q 'Ignored App 24,'; }
wait_for 20 restored || fail "the click did not restore App 24; still ignored: $(ignored)"
expected=$(seq -w 1 30 | grep -vx 24 | sed 's/^/Ignored App /' | tr '\n' ',')
[ "$(ignored)" = "$expected" ] || fail "the click on App 24's \"Show again\" left ignored: $(ignored)"
echo "popover-pointer: one click that brought the window back restored App 24 alone"

# One click on a control cut off at the pane's edge, the pointer resting on the window meanwhile; `opens`
# says whether it acted: a window named so shows.
click_cut() {
    local control=$1 opens=$2
    pointer_in
    edge cut "$control" >"$work/point" || fail "could not put \"$control\" at the pane's edge"
    read -r px py <"$work/point"
    xdotool mousemove --sync "$px" "$py" click 1
    opened() { xdotool search --onlyvisible --name "^$opens\$" >/dev/null 2>&1; }
    wait_for 20 opened || fail "one click on \"$control\", cut off at the pane's edge, opened no \"$opens\""
    echo "popover-pointer: one click on \"$control\" cut off at the pane's edge opened \"$opens\""
    xdotool windowfocus --sync "$(xdotool search --onlyvisible --name "^$opens\$" | head -n 1)" key Escape
    wait_for 20 bash -c "! xdotool search --onlyvisible --name '^$opens\$' >/dev/null 2>&1" ||
        fail "\"$opens\" did not close on Escape"
    wait_for 20 activate || fail "the program did not answer Activate after \"$opens\""
    to_window "after \"$opens\""
}
click_cut "What changed…" Vitals
click_cut "Today's grade*" "History & Trends"
pointer_in
has "push button 'Show all again'" || at_spi press "Ignoring 29 apps" >/dev/null || fail "could not open the ignored list again"
edge cut "Show all again" >"$work/point" || fail "could not put \"Show all again\" at the pane's edge"
read -r px py <"$work/point"
xdotool mousemove --sync "$px" "$py" click 1
none_ignored() { [ -z "$(ignored)" ]; }
wait_for 20 none_ignored || fail "one click on \"Show all again\", cut off at the pane's edge, left ignored: $(ignored)"
echo "popover-pointer: one click on \"Show all again\" cut off at the pane's edge showed every app again"
quit_program
