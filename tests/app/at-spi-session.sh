# shellcheck shell=bash
# The desktop the scripts that drive the real program through AT-SPI share: a virtual X server of its own,
# a private session bus, and the accessibility bus and registry started on it. A script may define
# `tell_more`, which `fail` calls to say more, and `before_removal`, which the cleanup calls before it
# removes the work folder. Skips the test (77) where a tool is missing.
# Sets `work` (the script's own folder), `python` (a python3 with pyatspi) and, once started, `app` (the
# program's pid); exports HOME and the XDG folders under `work`, and the buses' addresses.
# Usage: . at-spi-session.sh <the script's name, said before each message> <path of the halvrick executable>

script=$1
program=$(readlink -f "$2")
here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
driver="$here/at-spi-driver.py"
# shellcheck source=SCRIPTDIR/../support/desktop.sh
. "$here/../support/desktop.sh"
launcher=$(find_daemon at-spi-bus-launcher)
registry=$(find_daemon at-spi2-registryd)
# Skips the test (77) unless every tool named is on the path.
needs() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "$script: $tool is missing: skipped" >&2
            exit 77
        fi
    done
}
needs Xvfb dbus-daemon dbus-send setsid ps "$launcher" "$registry"
# pyatspi comes with the system's Python, which another python3 first on the path may not see.
python=
for candidate in /usr/bin/python3 python3; do
    if command -v "$candidate" >/dev/null && "$candidate" -c 'import pyatspi' 2>/dev/null; then
        python=$candidate
        break
    fi
done
if [ -z "$python" ]; then
    echo "$script: no python3 with pyatspi: skipped" >&2
    exit 77
fi

work=$(mktemp -d)
pids=()
groups=()
app=
# Whether the program has ended (a zombie until waited for).
ended() {
    local state
    state=$(ps -o stat= -p "$app") || return 0
    [[ $state == Z* ]]
}
cleanup() {
    if [ -n "$app" ]; then
        kill "$app" 2>/dev/null
        # One that hangs on its way out is not waited for.
        wait_for 10 ended || kill -KILL "$app" 2>/dev/null
    fi
    # The accessibility bus launcher and the registry each lead a process group of their own.
    end_started
    if declare -F before_removal >/dev/null; then
        before_removal
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# Ended from outside (a test runner's time limit), it still ends what it started.
trap 'exit 1' TERM INT HUP

fail() {
    echo "$script: $*" >&2
    if declare -F tell_more >/dev/null; then
        tell_more >&2
    fi
    if command -v xdotool >/dev/null; then
        echo "  the window with the keyboard: $(xdotool getwindowfocus getwindowname 2>/dev/null || echo none)" >&2
    fi
    if [ -f "$work/app.log" ]; then
        echo "  the program's log (last 80 lines):" >&2
        tail -n 80 "$work/app.log" | sed 's/^/    program: /' >&2
    fi
    exit 1
}

start_xvfb "$work/display"
export DISPLAY=$xvfb_display

mkdir -p "$work/home" "$work/run" "$work/config/Halvrick" "$work/data/Halvrick"
chmod 700 "$work/run"
# Nothing of the machine's own desktop: a new home, its own folders, no settings database. The program and
# the script read days in the machine's time zone alike.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_CACHE_HOME="$work/cache" GSETTINGS_BACKEND=memory
unset XDG_CONFIG_DIRS XDG_DATA_DIRS XDG_STATE_HOME WAYLAND_DISPLAY XDG_SESSION_TYPE AT_SPI_BUS_ADDRESS \
    SESSION_MANAGER TZ

start_buses "$work" "$launcher" "$registry"

# Starts the program on the same buses, reading accessibility whatever the desktop says, its output in
# $work/app.log. With no tray it opens as a window. The arguments change its environment as env(1)'s do,
# in any bytes: -u NAME each first, then NAME=value.
start_program() {
    env "$@" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 HALVRICK_LOG=1 "$program" \
        >"$work/app.log" 2>&1 &
    app=$!
}

# Asked to show itself, as a later start asks, once it is on the bus.
activate() {
    dbus-send --session --print-reply --dest=io.github.halvrick.Halvrick /io/github/halvrick/Halvrick \
        io.github.halvrick.Halvrick.Activate >/dev/null 2>&1
}

# The program's own window with no tray, `w` being the window program_window asks about: an ordinary window,
# where the bubble and the tray icon, named alike, are not.
home_window() {
    [ "$NAME" = Halvrick ] && [ "$WIDTH" -gt 64 ] &&
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '= _NET_WM_WINDOW_TYPE_NORMAL'
}
home_shows() { program_window home_window >/dev/null; }
home_gone() { ! home_shows; }

# One step through AT-SPI, which says on failure what it tried and what the program shows.
at_spi() { "$python" "$driver" 20 "$@"; }

# Ends the program as a session ends it and fails unless it exits cleanly (under a sanitizer, with no
# report).
quit_program() {
    ended && fail "the program ended before it was asked to"
    kill "$app"
    wait_for 20 ended || fail "the program did not end on SIGTERM"
    wait "$app"
    local status=$?
    app=
    [ "$status" = 0 ] || fail "the program exited with status $status on SIGTERM"
}
