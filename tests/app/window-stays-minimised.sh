#!/bin/bash
# With no tray, the program's window minimised while another program has the keyboard stays minimised, time
# after time, while busy programs' rows come and go in it and the machine is busy; a break coming due brings it
# back showing the rest card, the keyboard staying with the other program. On a virtual desktop of its own with
# a window manager (xfwm4), a private session bus and the accessibility bus and registry started here.
# Usage: window-stays-minimised.sh <path of the halvrick executable>
set -u

# shellcheck source=SCRIPTDIR/at-spi-session.sh
. "$(dirname "$(readlink -f "$0")")/at-spi-session.sh" window-stays-minimised "$1"
needs xfwm4 xdotool xmessage xprop import
# What the desktop showed when a step failed, under a name of this run's own.
tell_more() {
    screen_picture
    echo "  the program's rest so far: $(grep -c 'REST: ' "$work/app.log" 2>/dev/null) events"
}

echo '{"hasCompletedFirstRun": true}' >"$XDG_CONFIG_HOME/Halvrick/defaults.json"
NO_AT_BRIDGE=1 xfwm4 --compositor=off --sm-client-disable >"$work/xfwm4.log" 2>&1 &
pids+=($!)

# The break came due: the program said so in its log.
prompted() { grep -q 'REST: promptShown' "$work/app.log"; }

# Busy programs that work and rest in turns, at different paces, so that rows come and go; and two that keep the
# machine busy throughout.
for pace in 0.4 0.7 1.1; do
    "$python" -c "import time
while True:
    start = time.time()
    while time.time() - start < $pace: pass
    time.sleep($pace)" &
    pids+=($!)
done
for _ in 1 2; do
    nice -n 10 "$python" -c 'while True: pass' &
    pids+=($!)
done

# The other program has the keyboard, and the pointer rests on neither window: nothing holds the rows.
show_another_program 300x100+900+600
xdotool mousemove 5 795

# A break due after 36 s at the computer: the person types only from the first minimising on.
start_program HALVRICK_REST_MINUTES=0.6
wait_for 20 activate || fail "the program did not answer Activate on its session bus"
wait_for 20 home_shows || fail "the program's window did not show"
blames() { "$python" "$driver" 10 tree 2>/dev/null | grep "push button 'Ignore " >/dev/null; }
wait_for 20 blames || fail "no row of the busy programs showed"


# Minimised while the other program is typed in, round after round, for at most 20 s: the window stays so.
read -r win _ < <(program_window home_window)
rounds=0
began=$SECONDS
while [ "$rounds" -lt 10 ] && [ $((SECONDS - began)) -lt 20 ]; do
    prompted && fail "the break came due before the rounds ended (after $rounds)"
    # Brought up by the person, the window it was.
    timeout 10 xdotool windowactivate --sync "$win" 2>/dev/null || fail "could not bring the window up for round $((rounds + 1))"
    timeout 10 xdotool windowactivate --sync "$other" 2>/dev/null || fail "could not give the other program the keyboard"
    timeout 10 xdotool windowminimize --sync "$win" 2>/dev/null || fail "could not minimise the window in round $((rounds + 1))"
    for _ in $(seq 1 10); do
        xdotool key --clearmodifiers shift
        sleep 0.2
        if home_shows; then
            prompted && fail "the break came due during round $((rounds + 1)), before the rounds ended"
            fail "the minimised window came back by itself in round $((rounds + 1))"
        fi
    done
    rounds=$((rounds + 1))
done
[ "$rounds" -ge 5 ] || fail "only $rounds rounds in 20 s"
echo "window-stays-minimised: the window stayed minimised $rounds times while rows came and went"

# Still minimised, the person typing on elsewhere: the break comes due and brings the window back.
for _ in $(seq 1 150); do
    home_shows && break
    xdotool key --clearmodifiers shift
    sleep 0.4
done
home_shows || fail "a minute of typing in another window did not bring the minimised window back for the break"
prompted || fail "the window came back with no break due"
"$python" "$driver" 10 state "Not now" >/dev/null || fail "the window came back without the rest card"
focus=$(xdotool getwindowfocus 2>/dev/null)
[ "$focus" = "$other" ] || fail "the keyboard left the other program (the focus is on $focus, it was on $other)"
import -window root "$work/prompt.png" 2>/dev/null || fail "could not take a picture of the screen"
quit_program
echo "window-stays-minimised: the minimised window stayed so through $rounds rounds, and came back for the break without taking the keyboard"
