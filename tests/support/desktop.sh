# Shell functions shared by the scripts that run the real program on a private desktop. Source it after
# defining `fail` (says why and exits) and the array `pids` (the processes the script's cleanup ends).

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

# Starts an X server of its own (1280×800) on a display no other server has and waits until it listens;
# sets `xvfb` to its pid and `xvfb_display` to its name (":N"). Usage: start_xvfb <file for its number>
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$1" 2>/dev/null &
    xvfb=$!
    pids+=("$xvfb")
    wait_for 10 test -s "$1" || fail "Xvfb did not start"
    xvfb_display=":$(head -n1 "$1")"
}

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
