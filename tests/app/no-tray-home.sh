#!/bin/bash
# With no tray, the program's window is its home, on a virtual desktop of its own with a private session
# bus and the accessibility bus and registry started here. Each link of the window and each window item of
# "More", pressed through AT-SPI, opens its window beside it; a break leaves it; closed by the person
# (Ctrl+W), a later start brings it back. Started again with a break due after a quarter of a minute, the
# window closed and another program typed in, the rest card brings the window back and the keyboard stays
# with the other program. A tray started then takes the icon, and the window gives way to it.
# Usage: no-tray-home.sh <path of the halvrick executable>
set -u

# shellcheck source=SCRIPTDIR/at-spi-session.sh
. "$(dirname "$(readlink -f "$0")")/at-spi-session.sh" no-tray-home "$1"
needs xdotool xmessage xprop trayer import
# One step through AT-SPI, waiting at most 10 s for its control.
spi() { "$python" "$driver" 10 "$@"; }
# What the desktop showed when a step failed, under a name of this run's own.
tell_more() {
    screen_picture
    echo "  the program's windows on show: $(shown_windows)"
}

# The first run is done.
echo '{"hasCompletedFirstRun": true}' >"$XDG_CONFIG_HOME/Halvrick/defaults.json"

# Another window of the program: named, and larger than a tray icon (menus have no name).
another_of() { [ -n "$NAME" ] && [ "$NAME" != Halvrick ] && [ "$WIDTH" -gt 64 ]; }
another_shows() { program_window another_of >/dev/null; }
no_other() { ! another_shows; }
shown_windows() {
    local w
    for w in $(xdotool search --onlyvisible --classname halvrick 2>/dev/null); do
        printf "'%s' (%s; %s) " "$(xdotool getwindowname "$w" 2>/dev/null)" \
            "$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p')" \
            "$(xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | sed 's/.*= //')"
    done
}
# Closes the window `id` as the person does from the keyboard, with `key`.
# Usage: close_by_key <id> <key>
close_by_key() {
    xdotool windowfocus --sync "$1" 2>/dev/null && xdotool key --clearmodifiers "$2"
}
# Chooses `item` in the More menu, in its Debug submenu with `debug` given.
choose() {
    spi press More >/dev/null || fail "could not open the More menu"
    if [ $# -gt 1 ]; then
        spi act Debug ShowMenu >/dev/null || fail "no Debug in the More menu"
        spi press "$1" >/dev/null || fail "no \"$1\" in the More menu's Debug submenu"
    else
        # The menu's item, not the window's button of the same name.
        spi press "$1" "Vitals…" >/dev/null || fail "no \"$1\" in the More menu"
    fi
}
# Opens a window by `what` (a command), waits for it, finds the program's window still on show, and
# closes the other window again.
opens_beside() {
    local what=$1 other
    shift
    "$@"
    wait_for 10 another_shows || fail "$what opened no window"
    home_shows || fail "$what took the program's window away"
    read -r other _ < <(program_window another_of)
    close_by_key "$other" Escape
    wait_for 10 no_other || fail "the window $what opened did not close on Escape"
    echo "no-tray-home: $what opened its window beside the program's"
}

# A busy program of its own, so the window has a row to blame.
"$python" -c 'while True: pass' &
pids+=($!)
start_program HALVRICK_DEBUG=1
wait_for 20 activate || fail "the program did not answer Activate on its session bus"
wait_for 20 home_shows || fail "the program's window did not show"
grep -q "No system tray found" "$work/app.log" || fail "the program did not say it found no tray"
spi state "What changed…" >/dev/null || fail "the window shows no \"What changed…\""
# A row to blame, so that "Roast this" has someone to roast and opens its card's window.
blames() { spi tree 2>/dev/null | grep "push button 'Ignore " >/dev/null; }
wait_for 20 blames || fail "no row of the busy program showed"
import -window root "$work/home.png" 2>/dev/null || fail "could not take a picture of the screen"

# A sample week seeded, today's grade shows. Its name carries the live grade: read just before it is
# pressed.
choose "Seed a sample week" debug
# The whole tree is read: a grep that stops at the first match would break the driver's pipe.
graded() { spi tree 2>/dev/null | grep "push button \"Today's grade" >/dev/null; }
wait_for 10 graded || fail "today's grade did not show after a sample week was seeded"
grade=$(spi tree 2>/dev/null | sed -n "s/.*push button \"\(Today's grade[^\"]*\)\".*/\1/p" | head -n 1)
[ -n "$grade" ] || fail "today's grade did not show"
opens_beside "today's grade" spi press "$grade"
opens_beside "\"What changed…\"" spi press "What changed…"
opens_beside "\"Roast this\"" spi press "Roast this"
opens_beside "\"Settings…\"" spi press "Settings…" "More"
for item in "Roast card…" "History & Trends…" "Vitals…" "Settings…"; do
    opens_beside "More ▸ $item" choose "$item"
done
for item in "Wrapped with sample data" "Artwork Lab"; do
    opens_beside "More ▸ Debug ▸ $item" choose "$item" debug
done

# A break: the card's "Let's rest" starts it, and the window stays through it.
choose "Ask for a rest now" debug
spi press "Let's rest (2 min)" >/dev/null || fail "the rest card offered no \"Let's rest (2 min)\""
spi state "End break" >/dev/null || fail "the break did not show in the window"
home_shows || fail "the break took the program's window away"
spi press "End break" >/dev/null || fail "could not end the break"
echo "no-tray-home: a break kept the program's window"

# Closed by the person, a later start brings it back.
read -r win _ < <(program_window home_window)
close_by_key "$win" ctrl+w
wait_for 10 home_gone || fail "Ctrl+W did not close the program's window"
env QT_QPA_PLATFORM=xcb "$program" >"$work/again.log" 2>&1 || fail "the later start failed: $(cat "$work/again.log")"
grep -q "it was asked to show itself" "$work/again.log" || fail "the later start said: $(cat "$work/again.log")"
wait_for 10 home_shows || fail "a later start did not bring the closed window back"
echo "no-tray-home: a later start brought the closed window back"
quit_program

# A break due after a quarter of a minute at the computer; the window closed, another program typed in.
start_program HALVRICK_REST_MINUTES=0.25
wait_for 20 activate || fail "the program did not answer Activate on its session bus the second time"
wait_for 20 home_shows || fail "the program's window did not show the second time"
read -r win _ < <(program_window home_window)
close_by_key "$win" ctrl+w
wait_for 10 home_gone || fail "Ctrl+W did not close the program's window the second time"
show_another_program 300x100+900+600
xdotool windowfocus --sync "$other" || fail "could not give the other window the keyboard"
for _ in $(seq 1 120); do
    home_shows && break
    xdotool key --clearmodifiers shift
    sleep 0.5
done
home_shows || fail "a minute of typing in another window did not bring the closed window back for the break"
spi state "Not now" >/dev/null || fail "the window came back without the rest card"
focus=$(xdotool getwindowfocus 2>/dev/null)
for w in $(xdotool search --classname halvrick 2>/dev/null); do
    [ "$w" != "$focus" ] || fail "the window came back with the keyboard taken from the other program"
done
[ "$focus" = "$other" ] || fail "the keyboard left the other program (the focus is on $focus, it was on $other)"
import -window root "$work/prompt.png" 2>/dev/null || fail "could not take a picture of the screen"
echo "no-tray-home: the rest card brought the closed window back, the keyboard left with the other program"

# A tray comes: the icon (the program's small window inside trayer) goes into it, and the window gives way.
is_icon() { [ "$WIDTH" -le 64 ] && [ "$HEIGHT" -le 64 ]; }
icon_window() { program_window is_icon; }
start_trayer "$work/trayer.log"
wait_for 20 icon_window >/dev/null || fail "the tray started after the window got no icon"
wait_for 10 home_gone || fail "the window stayed though a tray came"
# The rest card it showed goes into the bubble, under the icon at the screen's top right.
read -r _ icon_x _ < <(icon_window)
bubble_of() {
    [ "$NAME" = Halvrick ] && [ "$WIDTH" -gt 64 ] && [ $((X + WIDTH)) -gt "$icon_x" ] &&
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '= _NET_WM_WINDOW_TYPE_UTILITY'
}
wait_for 10 program_window bubble_of >/dev/null || fail "the rest card's bubble did not show under the tray icon"
import -window root "$work/tray.png" 2>/dev/null || fail "could not take a picture of the screen"
echo "no-tray-home: a tray started after the window took the icon, the window gave way, the rest card went to the bubble under the icon"
quit_program
echo "no-tray-home: the window stayed through every window it opened and a break, came back for a rest card without taking the keyboard, and gave way to a tray that came later"
