#!/bin/bash
# The real program with a home named in bytes that are no UTF-8, driven through AT-SPI on a desktop and buses
# of its own (at-spi-session.sh): the program's settings and data live in that home too, by default, and its
# cache in a folder under it that XDG_CACHE_HOME names; the first run is done. Vitals opens from the button
# of the program's window; "Show Downloads in file manager" pressed starts xdg-open, here a stand-in first
# on the path. The stand-in outlives the program: it gets HOME and the XDG base folders by the bytes the
# program was given (none set that was unset), and a file: URL that names the very Downloads folder,
# percent-encoded byte for byte, and both still lead there once the program has quit on SIGTERM.
# Usage: home-bytes-at-spi.sh <path of the halvrick executable>
set -u

# shellcheck source=SCRIPTDIR/at-spi-session.sh
. "$(dirname "$(readlink -f "$0")")/at-spi-session.sh" home-bytes-at-spi "$1"

# The home, fresh: its name holds the bytes 0xff 0xfe, which no UTF-8 text holds.
home=$(printf '%s/h\377\376ome' "$work")
mkdir -p "$home/Downloads" "$home/.config/Halvrick" "$home/.cache"
echo '{"hasCompletedFirstRun": true}' >"$home/.config/Halvrick/defaults.json"

# The stand-in for xdg-open, which keeps its records beside itself: "pid" and "called" at once, then, once
# "quit" is there (or after a minute), "after".
opener="$work/opener"
mkdir "$opener"
{
    echo "#!$(command -v "$python")"
    cat <<'EOF'
import json, os, sys, time, urllib.parse
here = os.path.dirname(os.path.abspath(os.fsencode(__file__)))
def put(name, record):
    part = os.path.join(here, name + b".part")
    with open(part, "w") as out:
        json.dump(record, out)
    os.rename(part, os.path.join(here, name))
def text(raw):
    return None if raw is None else os.fsdecode(raw)
def folder(path):
    """The device and inode of the folder `path` leads to, or nothing."""
    try:
        found = os.stat(path)
    except (OSError, TypeError, ValueError):
        return None
    return [found.st_dev, found.st_ino] if os.path.isdir(path) else None
put(b"pid", os.getpid())
home = os.environb.get(b"HOME")
arguments = [os.fsencode(argument) for argument in sys.argv[1:]]
bases = {name: text(os.environb.get(os.fsencode(name)))
         for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR")}
put(b"called", {"home": text(home), "bases": bases, "arguments": [text(argument) for argument in arguments]})
deadline = time.monotonic() + 60
while not os.path.exists(os.path.join(here, b"quit")) and time.monotonic() < deadline:
    time.sleep(0.05)
url = arguments[0] if arguments else b""
path = urllib.parse.unquote_to_bytes(url[len(b"file://"):]) if url.startswith(b"file://") else None
put(b"after", {"home downloads": folder(home + b"/Downloads") if home else None,
               "url path": text(path), "url leads to": folder(path)})
EOF
} >"$opener/xdg-open"
chmod +x "$opener/xdg-open"

# The stand-in, told the program has quit, ends before its folder is removed.
stand_in_gone() { ! kill -0 "$(cat "$opener/pid" 2>/dev/null)" 2>/dev/null; }
before_removal() {
    touch "$opener/quit"
    wait_for 10 stand_in_gone
}

# What the program showed and what the stand-in recorded, said as the test fails.
tell_more() {
    [ -n "$app" ] && at_spi tree
    local record
    for record in called after; do
        if [ -f "$opener/$record" ]; then
            echo "  the stand-in for xdg-open recorded ($record): $(cat "$opener/$record")"
        else
            echo "  the stand-in for xdg-open recorded nothing ($record)"
        fi
    done
}

# The program's settings and data under the home, as where nothing says otherwise.
start_program -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" XDG_CACHE_HOME="$home/.cache" PATH="$opener:$PATH"
wait_for 20 activate || fail "the program did not answer Activate on its session bus"

# With no folder grown yet, the window's link to Vitals says so.
at_spi press "What changed…" || fail "could not open Vitals"
at_spi press "Show Downloads in file manager" || fail "could not press \"Show Downloads in file manager\""
wait_for 20 test -s "$opener/called" || fail "the stand-in for xdg-open was never started"

quit_program
touch "$opener/quit"
wait_for 20 test -s "$opener/after" || fail "the stand-in for xdg-open did not tell where its HOME and URL lead"

"$python" - "$home" "$opener" "$XDG_RUNTIME_DIR" <<'EOF' \
    || fail "the program handed over a home or URL that does not lead to the home given"
import json, os, sys
home, opener, runtime = (os.fsencode(argument) for argument in sys.argv[1:4])
def record(name):
    with open(os.path.join(opener, name)) as source:
        return json.load(source)
called, after = record(b"called"), record(b"after")
downloads = home + b"/Downloads"
there = os.stat(downloads)
expected = [there.st_dev, there.st_ino]
problems = []
given = None if called["home"] is None else os.fsencode(called["home"])
if given != home:
    problems.append("its HOME was %r, not the %r given" % (given, home))
bases = {name: None if value is None else os.fsencode(value) for name, value in called["bases"].items()}
expected_bases = {"XDG_CONFIG_HOME": None, "XDG_DATA_HOME": None, "XDG_CACHE_HOME": home + b"/.cache",
                  "XDG_STATE_HOME": None, "XDG_RUNTIME_DIR": runtime}
if bases != expected_bases:
    problems.append("its XDG base folders were %r, not the %r given" % (bases, expected_bases))
arguments = [os.fsencode(argument) for argument in called["arguments"]]
if len(arguments) != 1 or not arguments[0].startswith(b"file://") or not arguments[0].isascii():
    problems.append("its arguments were %r, not one file: URL in ASCII" % arguments)
if after["url leads to"] != expected:
    path = None if after["url path"] is None else os.fsencode(after["url path"])
    problems.append("its URL named %r, which led to %s once the program had quit, not to %r"
                    % (path, after["url leads to"] or "no folder", downloads))
if after["home downloads"] != expected:
    problems.append("$HOME/Downloads led to %s once the program had quit, not to %r"
                    % (after["home downloads"] or "no folder", downloads))
for problem in problems:
    print("  the stand-in for xdg-open: " + problem, file=sys.stderr)
sys.exit(1 if problems else 0)
EOF

echo "$script: xdg-open, started from Vitals through AT-SPI, got HOME and the XDG base folders as given and a URL naming Downloads, leading there after the program quit"
