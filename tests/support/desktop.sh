# shellcheck shell=bash
# Shell functions shared by the scripts that run the real program on a private desktop. They use `fail`
# (says why and exits), the array `pids` (the processes the script's cleanup ends) and, for the
# accessibility bus, the array `groups` (process groups it ends), all defined by the script.

# Polls `condition` (a command) every 0.1 s for up to `seconds` of wall time, however long it takes to run.
# Usage: wait_for <seconds> <condition…>
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    while ! "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Keeps a picture of the whole screen under a name of this run's own, for a failing step, and says where.
screen_picture() {
    local picture
    picture=$(mktemp --suffix=.png "${TMPDIR:-/tmp}/$(basename "$0" .sh)-failed.XXXXXX") &&
        import -window root "$picture" 2>/dev/null &&
        echo "  the screen is in $picture"
}

# Another program's window (xmessage) at `geometry`, for the keyboard and the pointer to be elsewhere than in
# ours; waits up to `seconds` (10 unless given) for it and sets `other` to its id. Usage:
# show_another_program <geometry> [seconds]
elsewhere() { xdotool search --onlyvisible --classname '^xmessage$' 2>/dev/null | head -n 1; }
elsewhere_shows() { [ -n "$(elsewhere)" ]; }
show_another_program() {
    xmessage -geometry "$1" "Another program" 2>/dev/null &
    pids+=($!)
    wait_for "${2:-10}" elsewhere_shows || fail "the other program's window did not show"
    other=$(elsewhere)
}

# Starts an X server of its own (1280×800) on a display no other server has and waits until it listens;
# sets `xvfb` to its pid and `xvfb_display` to its name (":N"). It never resets: a server that resets as its
# last client leaves refuses the next one meanwhile (the program's own probe of the display is such a
# client), which a busy machine makes long enough to hit. Usage: start_xvfb <file for its number>
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$1" 2>/dev/null &
    xvfb=$!
    pids+=("$xvfb")
    wait_for 10 test -s "$1" || fail "Xvfb did not start"
    xvfb_display=":$(head -n1 "$1")"
}

# Starts trayer, the tray host, at the top right of the display in DISPLAY and waits for its window; what it
# says goes to `log`. Fails saying whether it still runs and what it said. The arguments after the log change
# its environment as env(1)'s do. Usage: start_trayer <log file> [NAME=value...]
start_trayer() {
    local log=$1 pid state
    shift
    env "$@" trayer --edge top --align right --widthtype request --height 24 >"$log" 2>&1 &
    pid=$!
    pids+=("$pid")
    wait_for 10 trayer_shows && return 0
    state="it had ended"
    kill -0 "$pid" 2>/dev/null && state="it was still running"
    fail "trayer showed no window within 10 s ($state); it said: $(tail -n 20 "$log")"
}

trayer_shows() { xdotool search --classname trayer >/dev/null 2>&1; }

# The first visible window of the program whose geometry ($X $Y $WIDTH $HEIGHT) and name ($NAME) pass
# the test given; prints "<window> <x> <y> <width> <height>". Usage: program_window <test command>
program_window() {
    local w geometry
    for w in $(xdotool search --onlyvisible --classname halvrick 2>/dev/null); do
        # A window may be gone between the search and the question.
        geometry=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null) || continue
        eval "$geometry"
        NAME=$(xdotool getwindowname "$w" 2>/dev/null)
        if "$@"; then
            echo "$w $X $Y $WIDTH $HEIGHT"
            return 0
        fi
    done
    return 1
}

# Where the distribution put an accessibility daemon (at-spi-bus-launcher, at-spi2-registryd): its path,
# or its name alone where none is found. Usage: find_daemon <name>
find_daemon() {
    local name=$1 candidate
    for candidate in /usr/libexec/"$name" /usr/libexec/at-spi2-core/"$name" /usr/lib/at-spi2-core/"$name" \
        /usr/lib/*/at-spi2-core/"$name" /usr/lib/at-spi2/"$name" /usr/lib64/at-spi2-core/"$name" \
        /usr/lib/"$name" /usr/lib64/"$name" /usr/lib/*/"$name"; do
        if [ -x "$candidate" ]; then
            echo "$candidate"
            return 0
        fi
    done
    if command -v dpkg-query >/dev/null; then
        candidate=$(dpkg-query -L at-spi2-core 2>/dev/null | grep -m1 "/$name\$")
        if [ -n "$candidate" ] && [ -x "$candidate" ]; then
            echo "$candidate"
            return 0
        fi
    fi
    echo "$name"
}

# A session bus of its own, which starts nothing of the machine's (session-bus.conf), and on it the
# accessibility bus and its registry; exports DBUS_SESSION_BUS_ADDRESS. The launcher and the registry each
# lead a process group of their own (with the accessibility bus daemon the launcher starts), kept in
# `groups`; their output goes to launcher.log and registry.log in the folder.
# Usage: start_buses <folder> <path of at-spi-bus-launcher> <path of at-spi2-registryd>
start_buses() {
    local folder=$1
    dbus-daemon --config-file="$(dirname "${BASH_SOURCE[0]}")/session-bus.conf" --nofork --print-address=3 \
        3>"$folder/bus" 2>/dev/null &
    pids+=($!)
    wait_for 10 test -s "$folder/bus" || fail "the session bus did not start"
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$folder/bus")
    export DBUS_SESSION_BUS_ADDRESS
    # The launcher starts the accessibility bus's daemon and answers for it on the session bus.
    setsid "$2" --launch-immediately >"$folder/launcher.log" 2>&1 &
    groups+=($!)
    wait_for 10 accessibility_bus_up || fail "the accessibility bus did not start"
    setsid "$3" >"$folder/registry.log" 2>&1 &
    groups+=($!)
}

accessibility_bus_up() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null |
        grep -q 'unix:'
}

# Ends what the script started, the process groups first, and waits for it.
end_started() {
    local group pid
    for group in ${groups[@]+"${groups[@]}"}; do
        kill -- "-$group" 2>/dev/null
    done
    for pid in ${pids[@]+"${pids[@]}"}; do
        kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
}

# A python3 with D-Bus and GLib bindings, which the fake notification server needs and a Python of its own
# may lack: sets `server_python` to it, or fails. Usage: find_server_python
find_server_python() {
    local candidate
    server_python=
    for candidate in python3 /usr/bin/python3; do
        if "$candidate" -c 'import dbus, gi' 2>/dev/null; then
            server_python=$candidate
            return 0
        fi
    done
    fail "python3 has no D-Bus and GLib bindings (python3-dbus, python3-gi)"
}
