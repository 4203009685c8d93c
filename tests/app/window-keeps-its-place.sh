#!/bin/bash
# With no tray, under the window manager named (openbox or xfwm4), the program's window comes back where its
# frame stood, title bar on the screen: minimised while another program has the keyboard and brought back by a
# break coming due, round after round; closed by the person (which says once where the program went) and
# brought back by a later start, three times. Standing with its bottom near the screen's edge, the rest card that
# comes grows it upwards, its frame inside the work area. On a virtual desktop of its own with a private
# session bus and the accessibility bus and registry started here.
# Usage: window-keeps-its-place.sh <path of the halvrick executable> <openbox|xfwm4>
set -u

wm=${2:-openbox}
# shellcheck source=SCRIPTDIR/at-spi-session.sh
. "$(dirname "$(readlink -f "$0")")/at-spi-session.sh" "window-keeps-its-place-$wm" "$1"
needs "$wm" xdotool xmessage xprop xwininfo import
# What the desktop showed when a step failed, under a name of this run's own.
tell_more() {
    screen_picture
    local w
    for w in $(xdotool search --onlyvisible --classname halvrick 2>/dev/null); do
        echo "  window $w '$(xdotool getwindowname "$w" 2>/dev/null)': $(frame_of "$w" 2>/dev/null)"
    done
}

echo '{"hasCompletedFirstRun": true}' >"$XDG_CONFIG_HOME/Halvrick/defaults.json"
case $wm in
openbox) NO_AT_BRIDGE=1 openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
xfwm4) NO_AT_BRIDGE=1 xfwm4 --compositor=off --sm-client-disable >"$work/wm.log" 2>&1 & ;;
*) fail "no such window manager here: $wm" ;;
esac
pids+=($!)
# The window manager runs once it has set the work area.
wm_runs() { xprop -root _NET_WORKAREA 2>/dev/null | grep -q '= '; }
wait_for 10 wm_runs || fail "$wm did not start"

# The frame of window `$1` on the screen: sets `left`, `top`, `right` and `bottom` (right and bottom one past),
# the inside's place less the frame's extents the window manager set, and `inside_x`, `inside_y` (the inside's
# place). Fails until the window manager set the extents.
read_frame() {
    local info width height extents extent_left extent_right extent_top extent_bottom
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    inside_x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    inside_y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    width=$(sed -n 's/.*Width: *//p' <<<"$info")
    height=$(sed -n 's/.*Height: *//p' <<<"$info")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ',')
    [ -n "$extents" ] || return 1
    read -r extent_left extent_right extent_top extent_bottom <<<"$extents"
    left=$((inside_x - extent_left))
    top=$((inside_y - extent_top))
    right=$((inside_x + width + extent_right))
    bottom=$((inside_y + height + extent_bottom))
}
frame_of() { read_frame "$1" && echo "frame $left,$top to $right,$bottom"; }
# The work area of the screen, right and bottom one past.
# One per desktop: the first.
read -r area_left area_top area_width area_height _ < <(xprop -root _NET_WORKAREA | sed -n 's/.*= //p' | tr -d ',')
[ -n "${area_height:-}" ] || fail "$wm set no work area"
area_right=$((area_left + area_width))
area_bottom=$((area_top + area_height))

# The program's window now, and its frame: sets `win`, `left`, `top`, `right` and `bottom`.
read_home() {
    read -r win _ < <(program_window home_window) || return 1
    read_frame "$win"
}
# Moves the window's frame to `$1`,`$2`: xdotool places its inside.
move_frame() {
    read_home || fail "the window is not on show to be moved"
    xdotool windowmove --sync "$win" "$(($1 + inside_x - left))" "$(($2 + inside_y - top))" 2>/dev/null
}
inside_area() {
    read_home && [ "$left" -ge "$area_left" ] && [ "$top" -ge "$area_top" ] && [ "$right" -le "$area_right" ] &&
        [ "$bottom" -le "$area_bottom" ]
}
# The window shows with its frame's top-left corner at `want_left`,`want_top`, title bar on the screen.
at_its_place() { read_home && [ "$left" = "$want_left" ] && [ "$top" = "$want_top" ] && [ "$top" -ge "$area_top" ]; }
# Says where the window stands against where it should.
misplaced() {
    fail "$1: its frame stands at $left,$top (to $right,$bottom), not at $want_left,$want_top (the work area: $area_left,$area_top to $area_right,$area_bottom)"
}

# The other program, away from where the window goes; the pointer rests on neither.
show_another_program 300x100+900+600
xdotool mousemove 1275 5

# The rest card is up: "Not now" puts the break off for six more seconds at the computer.
carded() { "$python" "$driver" 2 state "Not now" >/dev/null 2>&1; }
not_now() { at_spi press "Not now" >/dev/null || fail "could not press \"Not now\" $1"; }
# Types into the other program until `condition` holds, for at most 40 s.
type_until() {
    local _
    for _ in $(seq 1 100); do
        "$@" && return 0
        xdotool key --clearmodifiers shift
        sleep 0.4
    done
    "$@"
}

# Closed by the person, the first time in a run, a note says where the program went.
note_shows() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Halvrick$' 2>/dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_DIALOG' && return 0
    done
    return 1
}
note_gone() { ! note_shows; }

# Where the window manager put the window, no break due meanwhile: closed and brought back by a later start,
# three times over. The note shows at the first close, and goes as the window comes back.
start_program HALVRICK_REST_MINUTES=30
wait_for 20 activate || fail "the program did not answer Activate on its session bus"
wait_for 20 home_shows || fail "the program's window did not show"
wait_for 10 read_home || fail "$wm did not frame the program's window"
want_left=$left
want_top=$top
for start in 1 2 3; do
    read_home || fail "the window is not on show before it is closed ($start)"
    xdotool windowfocus --sync "$win" 2>/dev/null && xdotool key --clearmodifiers ctrl+w
    wait_for 10 home_gone || fail "Ctrl+W did not close the program's window ($start)"
    if [ "$start" = 1 ]; then
        wait_for 10 note_shows || fail "closing the window said nothing of where the program went"
        at_spi state "Quit Halvrick" >/dev/null || fail "the note offers no \"Quit Halvrick\""
        import -window root "$work/note.png" 2>/dev/null || fail "could not take a picture of the screen"
    elif wait_for 2 note_shows; then
        fail "closing the window again said again where the program went ($start)"
    fi
    env QT_QPA_PLATFORM=xcb "$program" >"$work/again.log" 2>&1 || fail "the later start failed: $(cat "$work/again.log")"
    wait_for 10 home_shows || fail "a later start did not bring the closed window back ($start)"
    wait_for 5 at_its_place || misplaced "brought back by a later start ($start)"
    wait_for 10 note_gone || fail "the note stayed as the window came back"
done
echo "window-keeps-its-place-$wm: closing said once where the program went, and later starts brought the window back to its place at $want_left,$want_top"
quit_program

# A break due after six seconds at the computer, and again six seconds after each "Not now".
start_program HALVRICK_REST_MINUTES=0.1
wait_for 20 activate || fail "the program did not answer Activate on its session bus the second time"
wait_for 20 home_shows || fail "the program's window did not show the second time"
wait_for 10 read_home || fail "$wm did not frame the program's window the second time"
# Moved by the person where the window manager would not put a new window of its own choice.
want_left=340
want_top=130
move_frame "$want_left" "$want_top"
wait_for 10 at_its_place || misplaced "moved by the person"

# Minimised while another program has the keyboard, and brought back by a break coming due.
for round in 1 2 3 4; do
    if carded; then
        not_now "before round $round"
    fi
    read_home || fail "the window is not on show before round $round"
    timeout 10 xdotool windowactivate --sync "$other" 2>/dev/null || fail "could not give the other program the keyboard"
    timeout 10 xdotool windowminimize --sync "$win" 2>/dev/null || fail "could not minimise the window in round $round"
    wait_for 10 home_gone || fail "the window did not go as it was minimised in round $round"
    type_until home_shows || fail "a break coming due did not bring the minimised window back in round $round"
    wait_for 10 carded || fail "the window came back without the rest card in round $round"
    wait_for 5 at_its_place || misplaced "brought back by the break in round $round"
done
echo "window-keeps-its-place-$wm: a break brought the minimised window back to its place at $want_left,$want_top $round times"

# With its bottom near the screen's edge, the rest card comes and grows the window: it moves up, its frame
# inside the work area, the title bar on the screen.
not_now "after the rounds"
uncarded() { ! carded; }
wait_for 10 uncarded || fail "the rest card stayed after \"Not now\""
read_home || fail "the window is not on show to be moved near the screen's bottom"
height=$((bottom - top))
move_frame "$want_left" "$((area_bottom - 8 - height))"
read_home || fail "the window went as it was moved near the screen's bottom"
[ "$bottom" -gt $((area_bottom - 20)) ] || fail "could not move the window near the screen's bottom (its frame ends at $bottom)"
was_bottom=$bottom
timeout 10 xdotool windowactivate --sync "$other" 2>/dev/null || fail "could not give the other program the keyboard"
type_until carded || fail "no break came due with the window on show"
grown() { read_home && [ $((bottom - top)) -gt "$height" ]; }
wait_for 10 grown || fail "the rest card did not grow the window (its frame is $((bottom - top)) high, it was $height)"
wait_for 5 inside_area ||
    fail "the grown window's frame stands at $left,$top to $right,$bottom, past the work area ($area_left,$area_top to $area_right,$area_bottom); it ended at $was_bottom before"
import -window root "$work/grown.png" 2>/dev/null || fail "could not take a picture of the screen"
echo "window-keeps-its-place-$wm: the window the rest card grew moved up inside the work area"
quit_program
echo "window-keeps-its-place-$wm: the window came back where its frame stood, title bar on the screen, and grew inside the work area"
