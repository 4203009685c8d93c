#!/bin/bash
# The real program with no tray, a rest prompt due 6 s into a stretch of work, and its notifications going
# to fake notification servers (../menubar/fake-notifications.py, each writing what it is asked) that follow
# one another on the name, on a virtual desktop and buses of its own; the prompt is answered through AT-SPI.
# A server that takes the name over from the one showing the prompt, numbering from 1 again with another
# program's mail under number 1, gets the prompt posted anew, and "Not now" closes it there, never the mail
# nor anything on the server that left. A server that answers only 7 s after showing the prompt (the program
# stops waiting at 5 s) has that notification replaced, never doubled, and closed as the prompt is answered.
# A server that leaves while the window is closed on the prompt, with none to take the name, brings the
# prompt back into the window at once. A prompt arriving in the window while the person is at it goes out
# only as they leave it for another program unanswered, once however often they come back and leave again,
# and not at all when they answered it there. Quitting by a signal and by Ctrl+Q takes the prompt's
# notification down, also one whose server answers only after the quit began, and so does the X server
# going away.
# Usage: notification-servers.sh <path of the halvrick executable>
set -u

# shellcheck source=SCRIPTDIR/at-spi-session.sh
. "$(dirname "$(readlink -f "$0")")/at-spi-session.sh" notification-servers "$1"
needs xfwm4 xdotool xmessage import pgrep
find_server_python
fake_server="$here/../menubar/fake-notifications.py"
# What each server was asked, and the screen, kept under a name of this run's own.
tell_more() {
    local record picture="${TMPDIR:-/tmp}/notification-servers-failed-$$.png"
    for record in "$work"/server-*; do
        case "$record" in *.log) continue ;; esac
        sed "s/^/  $(basename "$record"): /" "$record"
    done
    import -window root "$picture" 2>/dev/null && echo "  the screen is in $picture"
}

# The window manager stays off the accessibility bus: only the program is read.
NO_AT_BRIDGE=1 xfwm4 --compositor=off --sm-client-disable >/dev/null 2>&1 &
pids+=($!)
NO_AT_BRIDGE=1 xmessage -geometry +40+500 "Another program" &
pids+=($!)
is_elsewhere() { xdotool search --onlyvisible --classname xmessage >/dev/null 2>&1; }
wait_for 10 is_elsewhere || fail "xmessage showed no window"
elsewhere=$(xdotool search --onlyvisible --classname xmessage | head -n1)

# Starts a fake server writing to $work/server-<name> with the options given and waits until it owns the
# name. Usage: start_server <name> [options...]
start_server() {
    local name=$1
    shift
    "$server_python" "$fake_server" "$@" "$work/server-$name" 2>"$work/server-$name.log" &
    pids+=($!)
    wait_for 20 test -e "$work/server-$name" ||
        fail "the server $name did not take the name: $(cat "$work/server-$name.log")"
}
# Ends the server `name` and waits until it has.
end_server() {
    local pid
    pid=$(pgrep -f "fake-notifications.py.* $work/server-$1\$") || fail "the server $1 is not running"
    kill "$pid"
    wait_for 10 sh -c "! kill -0 $pid 2>/dev/null" || fail "the server $1 did not end"
}
# Whether the server `name` wrote a line matching the pattern. Usage: wrote <name> <pattern>
wrote() { grep -q "$2" "$work/server-$1" 2>/dev/null; }
# The number the server `name` gave the latest prompt it showed (heads-ups about the machine's own load
# may come between, each with a number of its own). Usage: prompt_number <name>
prompt_number() { sed -n "s/^Notify \([0-9]*\) $question.*/\1/p" "$work/server-$1" | tail -n1; }
# Waits for the server `name` to be asked to close the latest prompt it showed. Usage: closes_prompt <name>
closes_prompt() {
    local number
    number=$(prompt_number "$1")
    wait_for 10 wrote "$1" "^Close $number\$"
}

question="We've been at this for"
is_window() { [ "$WIDTH" -ge 340 ] && [ "$WIDTH" -le 344 ]; }
window_shows() { program_window is_window >/dev/null; }
window_hidden() { ! window_shows; }
# Sets `window` to the program's window on show: one that came back is a new window.
find_window() {
    window=$(program_window is_window) || fail "the program shows no window"
    window=${window%% *}
}
# The program with no tray and its window up; `window` is the window.
start_without_tray() {
    start_program HALVRICK_REST_MINUTES=0.1
    wait_for 30 window_shows || fail "no window showed without a tray"
    find_window
}
# Input in another program: a stretch of work starts or goes on, and the prompt comes 6 s into it.
work_elsewhere() { xdotool windowactivate --sync "$elsewhere" key a; }
not_now() { at_spi press "Not now" >/dev/null || fail "could not press \"Not now\""; }

echo '{"hasCompletedFirstRun": true, "notificationsEnabled": true}' >"$XDG_CONFIG_HOME/Halvrick/defaults.json"

# The prompt arrives in the window while another program is active, and goes out to the first server.
start_server first
start_without_tray
work_elsewhere
wait_for 40 wrote first "^Notify [0-9]* $question" || fail "the prompt did not go out to the first server"

# A second server takes the name over with another program's mail as its number 1: the prompt goes out to it
# anew, and "Not now" closes it there, leaving the mail.
start_server second --take-over --others 1
wait_for 10 wrote second "^Notify [0-9]* $question" || fail "the prompt did not go out anew to the server that took over"
end_server first
not_now
closes_prompt second || fail "\"Not now\" did not close the prompt's notification on the second server"
! wrote second "^Close 1$" || fail "the other program's mail was closed"
! wrote first "^Close" || fail "a close went to the server that had given the name up"

# A server that answers 7 s after it shows a notification: the next prompt counts as not shown at 5 s, yet
# the late answer gives the program its number, and "Not now" closes it.
start_server slow --take-over --answer-after 7
end_server second
work_elsewhere
wait_for 40 wrote slow "^Notify [0-9]* $question" || fail "the next prompt did not go out to the slow server"
wait_for 15 wrote slow "^Answered $(prompt_number slow)\$" || fail "the slow server did not answer"
not_now
closes_prompt slow || fail "\"Not now\" did not close the notification the slow server answered late"
[ "$(grep -c "^Notify [0-9]* $question" "$work/server-slow")" -eq 1 ] ||
    fail "the prompt went out to the slow server more than once"

# The window closed on the prompt, its server leaves with none to take the name: the window comes back with
# the prompt at once.
start_server last --take-over
end_server slow
work_elsewhere
wait_for 40 wrote last "^Notify [0-9]* $question" || fail "the next prompt did not go out to the last server"
xdotool windowactivate --sync "$window" key ctrl+w
wait_for 10 window_hidden || fail "Ctrl+W did not close the window"
end_server last
wait_for 10 window_shows || fail "the prompt did not come back into the window when its server left"
# The prompt's words as its notification showed them.
prompt=$(sed -n "s/^Notify [0-9]* \($question.*\)/\1/p" "$work/server-last" | tail -n1)
at_spi press "Not now" "$prompt" >/dev/null || fail "the window that came back does not show the prompt"

# A prompt arriving in the window the person is at is said there: no notification goes out while they stay.
# Answered there, it goes nowhere as they leave; left unanswered, it goes out as they leave, once.
start_server present
prompts() { grep -c 'REST: promptShown' "$work/app.log"; }
# Input at the window, which then has the keyboard, the pointer off it (a card coming under the pointer waits
# for it to leave): the next prompt comes 6 s into it.
prompt_at_window() {
    local before at
    before=$(prompts)
    at=$(program_window is_window) || fail "the program shows no window"
    read -r window X Y WIDTH HEIGHT <<<"$at"
    if [ "$X" -gt 20 ]; then
        xdotool mousemove 5 5
    else
        xdotool mousemove $((X + WIDTH + 20)) $((Y + HEIGHT + 20))
    fi
    xdotool windowactivate --sync "$window" key shift
    came() { [ "$(prompts)" -gt "$before" ]; }
    wait_for 40 came || fail "no prompt came while the window had the keyboard"
}
notified_here() { grep -c "^Notify [0-9]* $question" "$work/server-present"; }
prompt_at_window
not_now
xdotool windowactivate --sync "$elsewhere"
prompt_at_window
[ "$(notified_here)" -eq 0 ] || fail "a prompt arriving in the window the person is at went out as a notification"
xdotool windowactivate --sync "$elsewhere"
wait_for 10 wrote present "^Notify [0-9]* $question" || fail "the prompt left unanswered did not go out as the person left"
find_window
xdotool windowactivate --sync "$window"
xdotool windowactivate --sync "$elsewhere"
not_now
closes_prompt present || fail "\"Not now\" did not close the notification of the prompt left unanswered"
[ "$(notified_here)" -eq 1 ] ||
    fail "one prompt was left unanswered, one answered in the window, but $(notified_here) went out"
end_server present

# Quitting takes the prompt's notification down: on a signal, then by Ctrl+Q in the window.
start_server quit
work_elsewhere
wait_for 40 wrote quit "^Notify [0-9]* $question" || fail "the next prompt did not go out"
quit_program
wait_for 10 wrote quit "^Close $(prompt_number quit)\$" || fail "quitting on SIGTERM left the prompt's notification up"
start_without_tray
work_elsewhere
second_prompt() { [ "$(grep -c "^Notify [0-9]* $question" "$work/server-quit")" -ge 2 ]; }
wait_for 40 second_prompt || fail "the prompt of the second start did not go out"
xdotool windowactivate --sync "$window" key ctrl+q
wait_for 20 ended || fail "the program did not quit on Ctrl+Q"
app=
wait_for 10 wrote quit "^Close $(prompt_number quit)\$" || fail "quitting by Ctrl+Q left the prompt's notification up"

# A server that shows the prompt at once but answers 0.6 s later, the program quitting meanwhile: quitting waits
# a moment for the answer and closes the notification it numbers.
start_server answer-at-quit --take-over --answer-after 0.6
end_server quit
start_without_tray
work_elsewhere
wait_for 40 wrote answer-at-quit "^Notify [0-9]* $question" || fail "the prompt did not go out to the slow server"
quit_program
wait_for 10 wrote answer-at-quit "^Close $(prompt_number answer-at-quit)\$" ||
    fail "quitting before the server answered left the prompt's notification up"

# The X server goes away under the program, which Qt and Xlib end with exit(): the notification goes too.
start_server display --take-over
end_server answer-at-quit
start_without_tray
work_elsewhere
wait_for 40 wrote display "^Notify [0-9]* $question" || fail "the prompt did not go out before the X server went"
kill -KILL "$xvfb"
wait_for 20 ended || fail "the program outlived its X server"
wait "$app"
app=
wait_for 10 wrote display "^Close $(prompt_number display)\$" ||
    fail "the X server going away left the prompt's notification up"

echo "notification-servers: a prompt went out anew to a server that took the name over and was closed there, never another program's notification under the old number; a late answer was kept, its notification replaced rather than doubled and closed; a server leaving brought the prompt back into the closed window; a prompt arriving in the window the person was at went out once as they left it unanswered, and not when answered there; quitting closed the prompt's notification, also one the server answered only after the quit began, and so did the X server going away"
