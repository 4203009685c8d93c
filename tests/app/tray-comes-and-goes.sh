#!/bin/bash
# A tray that goes leaves the program's window, and a tray that comes again takes the icon back, on a virtual
# desktop of its own with a window manager (xfwm4), a private session bus and the accessibility bus and registry
# started here. With trayer, twice over: ended, the window shows within a few seconds, the keyboard staying with
# another program; started again, the icon goes into it and the window gives way. With a StatusNotifierItem
# watcher of the test's own instead (fake-status-notifier.py): the item registers with it; its host
# unregistering brings the window, and registering again takes the item back; the watcher ending brings the
# window, and a watcher that comes again with a host gets the item registered with it and the window gives way.
# Usage: tray-comes-and-goes.sh <path of the halvrick executable>
set -u

# shellcheck source=SCRIPTDIR/at-spi-session.sh
. "$(dirname "$(readlink -f "$0")")/at-spi-session.sh" tray-comes-and-goes "$1"
needs xfwm4 xdotool xmessage xprop trayer import
fake_watcher="$here/../menubar/x11/fake-status-notifier.py"
# What the desktop showed when a step failed, under a name of this run's own.
tell_more() {
    screen_picture
    for record in "$work"/watcher*.record; do
        [ -f "$record" ] && echo "  $(basename "$record"): $(tr '\n' ';' <"$record")"
    done
}

echo '{"hasCompletedFirstRun": true}' >"$XDG_CONFIG_HOME/Halvrick/defaults.json"
NO_AT_BRIDGE=1 xfwm4 --compositor=off --sm-client-disable >"$work/xfwm4.log" 2>&1 &
pids+=($!)
# Windows are activated through it only once it runs, which it says by setting the work area.
wm_runs() { xprop -root _NET_WORKAREA 2>/dev/null | grep -q '= '; }
wait_for 10 wm_runs || fail "xfwm4 did not start"

# Its icon inside trayer.
is_icon() { [ "$WIDTH" -le 64 ] && [ "$HEIGHT" -le 64 ]; }
icon_shows() { program_window is_icon >/dev/null; }

show_another_program 300x100+100+600
# The window came as the tray went, leaving the keyboard with the other program.
came_quietly() {
    local focus
    wait_for 10 home_shows || fail "no window showed within 10 s of $1"
    focus=$(xdotool getwindowfocus 2>/dev/null)
    [ "$focus" = "$other" ] || fail "the window took the keyboard as $1 (the focus is on $focus, it was on $other)"
}

# The XEmbed tray.
start_trayer "$work/trayer.log"
trayer=${pids[-1]}
start_program
wait_for 20 icon_shows || fail "the program's icon did not show in the tray"
home_gone || fail "the program opened its window though a tray was there"
for round in 1 2; do
    timeout 10 xdotool windowactivate --sync "$other" 2>/dev/null || fail "could not give the other program the keyboard"
    kill "$trayer"
    came_quietly "trayer ended (round $round)"
    [ "$round" = 1 ] && { import -window root "$work/tray-gone.png" 2>/dev/null || fail "could not take a picture"; }
    start_trayer "$work/trayer-$round.log"
    trayer=${pids[-1]}
    wait_for 20 icon_shows || fail "the icon did not show in trayer started again (round $round)"
    wait_for 10 home_gone || fail "the window stayed though trayer came again (round $round)"
done
echo "tray-comes-and-goes: trayer ended twice, the window came each time without the keyboard, and trayer started again took the icon"
quit_program
kill "$trayer"
wait_for 10 eval '! trayer_shows' || fail "trayer did not end"

# A StatusNotifierItem watcher of the test's own: SIGUSR1 registers its host, SIGUSR2 unregisters it.
find_server_python
# Starts watcher `number`, with its host registered; sets `watcher` to its pid.
start_watcher() {
    local record="$work/watcher$1.record"
    "$server_python" "$fake_watcher" --host "$record" 2>>"$work/watcher.log" &
    watcher=$!
    pids+=("$watcher")
    wait_for 10 grep -q Watching "$record" 2>/dev/null ||
        fail "the fake watcher $1 did not take its name: $(cat "$work/watcher.log")"
}
# The number of times an item registered with watcher `number`.
items() { grep -c '^Item ' "$work/watcher$1.record" 2>/dev/null; }
items_at_least() { [ "$(items "$1")" -ge "$2" ]; }

start_watcher 1
# Under LeakSanitizer, what Qt keeps of the watcher for the life of the process is no leak of the program's.
start_program LSAN_OPTIONS=fast_unwind_on_malloc=0:suppressions="$here/../menubar/x11/qt-dbus.supp"
wait_for 20 items_at_least 1 1 || fail "the program's item did not register with the watcher"
sleep 1
home_gone || fail "the program opened its window though a tray was there"
timeout 10 xdotool windowactivate --sync "$other" 2>/dev/null || fail "could not give the other program the keyboard"
kill -USR2 "$watcher"
came_quietly "the watcher's host went"
kill -USR1 "$watcher"
wait_for 20 items_at_least 1 2 || fail "the program's item did not register again as the host came back"
wait_for 10 home_gone || fail "the window stayed though the host came back"
kill "$watcher"
came_quietly "the watcher ended"
start_watcher 2
wait_for 20 items_at_least 2 1 || fail "the program's item did not register with the watcher that came again"
wait_for 10 home_gone || fail "the window stayed though a watcher with a host came again"
echo "tray-comes-and-goes: the watcher's host and the watcher went and came, the window came without the keyboard each time, and the item registered with each again"
quit_program
echo "tray-comes-and-goes: the window is the program's home whenever the tray is gone, and gives way to a tray that comes again"
