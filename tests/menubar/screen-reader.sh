#!/bin/bash
# The real program with the real screen reader on a private desktop: Xvfb with xfwm4 and trayer, a session
# bus of its own with the accessibility bus and registry started here, and Orca writing what it says to its
# debug log. Every check reads the "SPEECH OUTPUT" lines of that log: the first-run window's greeting and
# privacy line as it opens, a heads-up bubble, the evening card as it takes the popover's slot, the end of a
# break ended on the nap card, a rest prompt bubble, the question on the popover's rest card, the cool-down's
# start and steps, the roast card reached by Tab and, from a second start, a reminder. With the popover open,
# the keyboard focus in it and the pointer elsewhere, a heads-up (the pea's reply to a poke, the pointer
# moved away at once) and a reminder are said as they land in it; the evening card is said once however
# often the popover opens; a reminder moving from the popover to its bubble is not said again, and with
# notifications on and no notification server it is said all the same. With no tray and the focus in another
# program, a rest prompt arriving in the window is said once, with a notification server that refuses it
# and with none. A menu opened from the keyboard is said on its first item, opened again too: the popover's
# "More" and a card's "Share…". With a notification daemon that Orca reads, a rest prompt arriving in the
# open popover is said once, no notification going out for it while the person is there; left unanswered as
# the popover closes, it goes out then and is read from its notification once, its bubble saying nothing
# more; Orca hears the popover close, and opened again the popover says the "Not now" it kept. One arriving
# while another program is active is read from its notification once. What a press changes is said: the
# roast card saved from the save dialog and copied by "Copy Image", the vitals' folders measured, a challenge
# started and the question of "Give up"; with no tray, the person coming back to the window is on the first
# answer of a prompt that came while they were away, its question said with it. Orca speaks into its log
# alone, in English: speech-dispatcher is never started.
# Usage: screen-reader.sh <path of the halvrick executable>
set -u

program=$(readlink -f "$1")
# shellcheck source=SCRIPTDIR/../support/desktop.sh
. "$(dirname "$(readlink -f "$0")")/../support/desktop.sh"
launcher=$(find_daemon at-spi-bus-launcher)
registry=$(find_daemon at-spi2-registryd)
for tool in Xvfb xfwm4 trayer xdotool orca dbus-daemon dbus-send setsid script pgrep python3 mktemp id date seq \
    wc tail sed grep readlink "$launcher" "$registry"; do
    if ! command -v "$tool" >/dev/null; then
        echo "screen-reader: $tool is missing" >&2
        exit 1
    fi
done
# Orca's words are translated under another language: every check reads the English ones.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LANGUAGE
# Orca refuses to start beside another of the same user's, and ending that one is not this script's to do.
if pgrep -u "$(id -u)" -x orca >/dev/null; then
    echo "screen-reader: another Orca of this user is running: skipped" >&2
    exit 77
fi

work=$(mktemp -d)
pids=()
groups=()
cleanup() {
    if [ -n "${app:-}" ]; then
        kill "$app" 2>/dev/null
    fi
    # Orca, the accessibility bus launcher and the registry each lead a process group of their own.
    end_started
    # Orca is no child of this script's: the next run would find it still ending and skip.
    if [ -n "${orca:-}" ]; then
        wait_for 10 orca_gone
    fi
    rm -rf "$work"
}
trap cleanup EXIT

orca_log="$work/orca.log"
fail() {
    echo "screen-reader: $*" >&2
    if [ -f "$orca_log" ]; then
        echo "  what Orca said:" >&2
        spoken | sed 's/^/    /' >&2
    fi
    if [ -f "$work/app.log" ]; then
        sed 's/^/  program: /' "$work/app.log" >&2
    fi
    screen_picture >&2
    echo "  the window with the keyboard: $(xdotool getwindowfocus getwindowname 2>/dev/null || echo none)" >&2
    exit 1
}


# What Orca said, one utterance a line (its own line breaks made spaces), without the voice settings after
# it (one voice, or a list of them for an utterance in parts, as a notification's); the log comes through a
# terminal, whose line ends hold a carriage return.
spoken() {
    python3 -c 'import re, sys
text = open(sys.argv[1], encoding="utf-8", errors="replace").read().replace("\r", "")
for m in re.finditer(r"SPEECH OUTPUT: \x27(.*?)\x27 *(?:[\[{][^\n]*)?$", text, re.M | re.S):
    print(m.group(1).replace("\n", " "))' "$orca_log" 2>/dev/null
}
# What Orca said since `mark` (a count of utterances) was taken.
mark() { spoken | wc -l; }
said_since() { spoken | tail -n "+$(($1 + 1))"; }
# Whether Orca said, since `mark` gave `from`, an utterance with every one of the given texts in it.
said() {
    local from=$1
    shift
    python3 -c 'import sys
lines, wanted = sys.stdin.read().splitlines(), sys.argv[1:]
sys.exit(0 if any(all(w in line for w in wanted) for line in lines) else 1)' "$@" < <(said_since "$from")
}
# Waits for an utterance since `from` with every one of the given texts in it.
expect_said() {
    local seconds=$1 what=$2
    shift 2
    wait_for "$seconds" said "$from" "$@" || fail "Orca did not say $what (expected: $*)"
}
# Presses `key` and waits for Orca to say each `text` after it; `from` is then the mark before the key.
# Usage: key_said <key> <seconds> <what the failure calls it> <text…>
key_said() {
    from=$(mark)
    xdotool key "$1"
    shift
    expect_said "$@"
}
# Waits for Orca to say anything since `from`.
said_more() { [ "$(mark)" -gt "$from" ]; }
# Whether Orca said since `from` more than the echo of Tab or Shift: where the focus went.
focus_said() { said_since "$from" | grep -qvE '^((left |right )?shift|tab) *$'; }
# Presses `key` (Tab or shift+Tab), at most `most` times, until Orca says `text`. Each press waits for Orca to
# say where the focus went, so that a slow Orca is not overtaken by the next press. `from` is then the mark
# before that press. Usage: key_until <key> <most> <what the failure calls the target> <text>
key_until() {
    for _ in $(seq "$2"); do
        from=$(mark)
        xdotool key "$1"
        wait_for 20 focus_said || fail "$1 on the way to $3 said nothing"
        wait_for 3 said "$from" "$4" && return 0
    done
    fail "$1 never reached $3"
}
# Usage: tab_until <what the failure calls the target> <text> [most, six unless given]
tab_until() { key_until Tab "${3:-6}" "$1" "$2"; }

start_xvfb "$work/display"
export DISPLAY=$xvfb_display

mkdir -p "$work/home" "$work/run"
# The folders the vitals window measures.
mkdir -p "$work/home/Desktop" "$work/home/Documents" "$work/home/Downloads"
chmod 700 "$work/run"
# Nothing of the machine's own desktop: a new home, no settings database, no speech server.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" GSETTINGS_BACKEND=memory
export SPEECHD_CMD=/bin/false SPEECHD_ADDRESS="unix_socket:$work/no-speech-server"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_DIRS WAYLAND_DISPLAY XDG_SESSION_TYPE \
    AT_SPI_BUS_ADDRESS SESSION_MANAGER

start_buses "$work" "$launcher" "$registry"

# The window manager and the tray stay off the accessibility bus: only the program is read.
NO_AT_BRIDGE=1 xfwm4 --compositor=off --sm-client-disable >/dev/null 2>&1 &
pids+=($!)
start_trayer "$work/trayer.log" NO_AT_BRIDGE=1
trayer_pid=${pids[-1]}

# Orca writes its log through a buffer it never flushes, save where the file is a terminal: it runs on a
# terminal of its own whose output is the log, so that each line is there as it is said.
setsid script -q -f -c "echo \$\$ >'$work/orca.pid'; exec orca --user-prefs='$work/orca' --debug-file=/dev/stdout" \
    "$orca_log" </dev/null >/dev/null 2>&1 &
groups+=($!)
wait_for 10 test -s "$work/orca.pid" || fail "Orca did not start"
orca=$(cat "$work/orca.pid")
pids+=("$orca")
orca_gone() { ! kill -0 "$orca" 2>/dev/null; }
wait_for 30 said 0 "Screen reader on" || fail "Orca did not say that it started"

# The program on the same buses, reading accessibility on whatever the desktop says.
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 HALVRICK_LOG=1 HALVRICK_DEBUG=1
start_program() {
    "$program" >"$work/app.log" 2>&1 &
    app=$!
}

is_icon() { [ "$WIDTH" -le 64 ] && [ "$HEIGHT" -le 64 ]; }
is_first_run() { [ "$NAME" = Halvrick ] && [ "$WIDTH" -ge 620 ]; }
is_popover() { [ "$WIDTH" -ge 340 ] && [ "$WIDTH" -le 344 ] && [ "$Y" -ge 24 ]; }
popover_hidden() { ! program_window is_popover >/dev/null; }

# Presses Down in an open menu until Orca says `item`, then `key` (Return, or Right for a submenu).
choose() {
    local item=$1 key=${2:-Return} i
    for i in $(seq 40); do
        from=$(mark)
        xdotool key Down
        wait_for 5 said_more || fail "Down in the menu said nothing on the way to \"$item\""
        if said "$from" "$item"; then
            from=$(mark)
            xdotool key "$key"
            # A submenu says its first item as it opens.
            if [ "$key" = Right ]; then
                wait_for 5 said_more || fail "\"$item\" opened no submenu that Orca said"
            fi
            return 0
        fi
    done
    fail "the menu has no \"$item\" that Orca said"
}
click_icon() {
    local at
    at=$(program_window is_icon) || fail "no tray icon"
    read -r _ x y width height <<<"$at"
    xdotool mousemove $((x + width / 2)) $((y + height / 2)) click "$1"
}
# Whether no notification bubble is up: notification-daemon stands them at the top right, over the tray.
no_bubble() { ! xdotool search --onlyvisible --name '^Notification$' >/dev/null 2>&1; }
# Clicks the icon until the popover opens: a click just after the popover closed is taken for the one
# that closed it. A bubble over the icon would take the click: as a person would, it waits for that to go.
# Usage: open_popover <what the failure calls the moment>
open_popover() {
    local _
    wait_for 20 no_bubble || fail "a notification bubble stayed over the icon $1"
    for _ in 1 2 3 4 5; do
        click_icon 1
        if wait_for 2 program_window is_popover >/dev/null; then
            return 0
        fi
    done
    fail "clicking the icon opened no popover $1"
}
# Presses Tab and waits for Orca to say where the focus went: what was said before it is in the log then.
tab_and_hear() {
    local from
    from=$(mark)
    xdotool key Tab
    wait_for 5 said_more || fail "Tab in the popover $1 said nothing"
}
# Chooses `item` in the tray menu, or in its Debug submenu with `debug` given.
menu_item() {
    click_icon 3
    # The menu opens under the pointer, whose hover would choose for the keys: it rests far from it.
    xdotool mousemove 10 790
    if [ -n "${2:-}" ]; then
        choose Debug Right
    fi
    choose "$1"
}

defaults="$HOME/.config/Halvrick/defaults.json"

# A new home: the first-run window opens with the focus in it, and says its greeting and privacy line; the
# test heads-up, 1.5 s after start, is said as a notification though the first-run window is active.
from=$(mark)
HALVRICK_PEEK=1 start_program
expect_said 20 "the first-run greeting" "Hi, I'm Halvrick." "Everything stays on this computer. No accounts, no analytics."
expect_said 20 "the heads-up as a notification" "notification " "busy"
wait_for 10 program_window is_icon >/dev/null || fail "no tray icon appeared"

# "Let's go" (Return) ends the first run and opens the popover; Escape closes it.
welcome=$(program_window is_first_run) || fail "no first-run window"
xdotool windowactivate --sync "${welcome%% *}" key Return
wait_for 10 program_window is_popover >/dev/null || fail "Return in the first-run window opened no popover"
xdotool key Escape
wait_for 10 popover_hidden || fail "Escape did not close the popover"
# The machine's own load would bring heads-ups of its own at any moment: the pea is kept chill.
menu_item "Force Chill" debug

# The evening check run by hand opens the popover on its heads-up; the evening card takes the slot once the
# heads-up's time is up, and says the day as it appears.
evening_from=$(mark)
from=$evening_from
menu_item "Run the evening check now" debug
wait_for 10 program_window is_popover >/dev/null || fail "the evening check opened no popover"
expect_said 60 "the evening card" "notification " " break" " did "
xdotool key Escape
wait_for 10 popover_hidden || fail "Escape did not close the popover"
# Opened again, the popover shows the card without saying it anew. A poke of the pea answers with a
# heads-up that lands in the open popover's card, the focus in the popover and the pointer back on the icon,
# and is said there.
open_popover "on the evening card"
at=$(program_window is_popover) || fail "no popover on the evening card"
read -r _ x y _ _ <<<"$at"
from=$(mark)
xdotool mousemove $((x + 48)) $((y + 48)) click 1 mousemove $((x - 200)) $((y + 300))
expect_said 10 "the pea's reply in the open popover" "notification "
program_window is_popover >/dev/null || fail "the poke closed the popover"
evening_said=$(said_since "$evening_from" | grep -c "notification .* break.* did ")
[ "$evening_said" -eq 1 ] || fail "the evening card was said $evening_said times"
xdotool key Escape
wait_for 10 popover_hidden || fail "Escape did not close the popover"

# A break taken from the rest card and ended by hand says that it ended.
question="We've been at this for"
from=$(mark)
menu_item "Ask for a rest now" debug
expect_said 20 "the rest prompt bubble" "notification $question"
from=$(mark)
click_icon 1
wait_for 10 program_window is_popover >/dev/null || fail "clicking the icon opened no popover"
expect_said 10 "the rest card's focused answer" "Not now push button"
for _ in 1 2; do
    key_said Tab 5 "the answer Tab reached" "push button"
done
said "$from" "Let's rest" || fail "the third answer of the rest card is not \"Let's rest\""
xdotool key space
wait_for 10 popover_hidden || fail "the popover stayed open on \"Let's rest\""
# The popover opens on the break's own control.
from=$(mark)
open_popover "on the break"
expect_said 10 "the nap card's focused \"End break\" as the popover opened" "End break push button"
key_said space 10 "the end of the break" "Break ended."
xdotool key Escape
wait_for 10 popover_hidden || fail "Escape did not close the popover"

# A rest prompt, asked for at once, shows in the bubble and is said there; the popover opened on it puts the
# focus on "Not now", said with the question.
from=$(mark)
menu_item "Ask for a rest now" debug
expect_said 20 "the rest prompt bubble" "notification $question"
from=$(mark)
click_icon 1
wait_for 10 program_window is_popover >/dev/null || fail "clicking the icon opened no popover"
expect_said 10 "the rest card's focused answer" "Not now push button"
expect_said 10 "the rest card's question with its focused answer" "$question"

# "Breathe instead" is the fourth answer; the cool-down it starts says its next step aloud.
for _ in 1 2 3; do
    key_said Tab 5 "the answer Tab reached" "push button"
done
said "$from" "Breathe instead" || fail "the fourth answer of the rest card is not \"Breathe instead\""
key_said space 10 "the cool-down's start" "notification One minute. Just breathe." "Breathe in"
expect_said 30 "the cool-down's next step" "notification Hold"
xdotool key Escape
wait_for 10 popover_hidden || fail "Escape did not close the popover"

# The roast card: its window opens on its first control, and Tab reaches the card, read as an image by its
# headline, then its description.
menu_item "Roast card…"
expect_said 10 "the roast card window" "Roast card frame"
tab_until "the roast card" " image."
expect_said 5 "the roast card's description, in sentences" "Current roast. "

# What a press changes is said. Return on "Save PNG…", the next Tab stop, opens the save dialog on the card's
# name, and Return there saves it: the status line that says so is said. "Copy Image" from "Share…" says its
# line too.
key_said Tab 5 "\"Save PNG…\" after the card" "Save PNG… push button"
key_said Return 10 "the save dialog" "Save As dialog"
key_said Return 10 "the card saved" "notification Saved."
key_said Tab 5 "\"Share…\" after \"Save PNG…\"" "Share… push button"
key_said Return 5 "the first item of \"Share…\"" "Copy Image"
key_said Return 5 "the card copied" "notification Copied."
# "Measure now" in the vitals window says when the folders of the home made above were measured, once they
# are.
menu_item "Vitals…"
expect_said 10 "the vitals window" "Vitals frame"
tab_until "\"Measure now\"" "Measure now push button" 2
key_said Return 10 "the folders measured" "notification Measured "
# A challenge started from the history window, which has the day's figures by now, is said, and so is the
# question "Give up" asks.
menu_item "History & Trends…"
expect_said 10 "the history window" "History & Trends frame"
tab_until "\"Start Chill week\"" "Start Chill week push button" 8
key_said Return 5 "the challenge started" "notification Chill week. Day 1 of 7."
key_said Return 5 "the question of \"Give up\"" "notification Give up this challenge?"
kill "$app"
wait_for 10 sh -c "! kill -0 $app 2>/dev/null" || fail "the program did not quit on SIGTERM"

# A reminder due at the next whole minute at least 20 s away, from a second start on the same home, with
# notifications on and no notification server on the bus: nothing showed it, so the window says it. The
# popover is open by then, the focus in it and the pointer on the icon: the reminder is said as its card
# shows. Closed, the popover hands the reminder to its bubble, which does not say it again: Orca says the
# popover opened anew, and nothing of the reminder before that.
due=$(( ($(date +%s) + 20 + 59) / 60 * 60 ))
python3 -c 'import base64, json, sys
path, time = sys.argv[1], sys.argv[2]
d = json.load(open(path))
reminders = [{"id": "6A1C2E4B-8D3F-4B7A-9C5E-1F2A3B4C5D60", "text": "Stretch your legs",
              "schedule": {"daily": {"hour": int(time.split(":")[0]), "minute": int(time.split(":")[1])}},
              "isEnabled": True}]
d["reminders"] = {"$data": base64.b64encode(json.dumps(reminders).encode()).decode()}
d["notificationsEnabled"] = True
json.dump(d, open(path, "w"))' "$defaults" "$(date -d "@$due" +%-H:%-M)" || fail "could not add the reminder to $defaults"
start_program
wait_for 20 program_window is_icon >/dev/null || fail "no tray icon appeared on the second start"
from=$(mark)
open_popover "on the second start"
tab_and_hear "on the second start"
[ "$(date +%s)" -lt "$due" ] || fail "the program started too slowly to open the popover before the reminder"
from=$(mark)
expect_said $((due - $(date +%s) + 15)) "the reminder in the open popover" "notification " "Stretch your legs"
from=$(mark)
xdotool key Escape
is_bubble() { [ "$WIDTH" -ge 320 ] && [ "$WIDTH" -le 324 ] && [ "$Y" -ge 24 ]; }
wait_for 10 program_window is_bubble >/dev/null || fail "the reminder did not go to its bubble as the popover closed"
open_popover "on the reminder"
tab_and_hear "on the reminder"
if said "$from" "notification " "Stretch your legs"; then
    fail "the reminder was said again as it moved to its bubble"
fi

kill "$app"
wait_for 10 sh -c "! kill -0 $app 2>/dev/null" || fail "the program did not quit on SIGTERM"

# No tray, a notification server that refuses every post, and the person typing in another program: the
# rest prompt (after 6 s of input) arrives in the window, which is open but not active. Nothing showed it and
# no reader hears a focus move there, so the window says it, once; coming back, the person is on its answer.
# Then the same with no notification server at all.
kill "$trayer_pid"
tray_gone() { ! trayer_shows; }
wait_for 10 tray_gone || fail "trayer did not end"
find_server_python
refusals="$work/refusals"
"$server_python" "$(dirname "$(readlink -f "$0")")/fake-notifications.py" --refuse "$refusals" 2>"$work/server.log" &
server=$!
pids+=($server)
wait_for 10 test -e "$refusals" || fail "the refusing notification server did not start: $(cat "$work/server.log")"
NO_AT_BRIDGE=1 xmessage -geometry +40+500 "Another program" &
pids+=($!)
is_elsewhere() { xdotool search --onlyvisible --classname xmessage >/dev/null 2>&1; }
wait_for 10 is_elsewhere || fail "xmessage showed no window"
elsewhere=$(xdotool search --onlyvisible --classname xmessage | head -n1)
HALVRICK_REST_MINUTES=0.1 start_program
is_trayless() { [ "$WIDTH" -ge 340 ] && [ "$WIDTH" -le 344 ]; }
wait_for 20 program_window is_trayless >/dev/null || fail "no window showed without a tray"
window=$(program_window is_trayless)
# Types in the other program until the rest prompt arrives in the window and Orca says it, then comes back
# to the window, where Orca says `back`: by then the prompt was said once. Usage: hear_prompt_once <how> <back>
hear_prompt_once() {
    local prompt_from count
    xdotool windowactivate --sync "$elsewhere"
    from=$(mark)
    prompt_from=$from
    # Input in the other program starts or goes on with the worked stretch.
    xdotool key --window "$elsewhere" a
    expect_said 40 "the rest prompt arriving in the window while another program is active $1" \
        "notification $question"
    from=$(mark)
    xdotool windowactivate --sync "${window%% *}"
    expect_said 10 "\"$2\" on coming back to the window" "$2"
    count=$(said_since "$prompt_from" | grep -c "notification $question")
    [ "$count" -eq 1 ] || fail "the rest prompt $1 was said $count times"
}
hear_prompt_once "with a server refusing it" "Not now push button"
grep -q "^Refused $question" "$refusals" || fail "the prompt was not posted to the refusing server"

# "Not now", and the server gone: the next prompt, 6 s of typing later, is said once too. The focus went on to
# a neighbour ("Roast this") as "Not now" hid, and the prompt came while the person was away: coming back, they
# are on its first answer, its question said with it.
kill "$server"
wait_for 10 sh -c "! kill -0 $server 2>/dev/null" || fail "the notification server did not end"
xdotool key space
hear_prompt_once "with no notification server" "Not now push button"
expect_said 5 "the question with \"Not now\" on coming back" "$question"

# The menu of the focused button `button` opened by `key`, said on its first item `first`; closed by Escape,
# the focus heard back on the button; opened again by Down, said on its first item again; closed.
# Usage: menu_said_from_keys <button> <key> <first>
menu_said_from_keys() {
    key_said "$2" 10 "the first item of \"$1\" opened by $2" "$3"
    key_said Escape 10 "the focus back on \"$1\" as its menu closed" "$1 push button"
    key_said Down 10 "the first item of \"$1\" opened again, by Down" "$3"
    xdotool key Escape
}
# Menus opened from the keyboard start on their first item, which Orca says: "More" in the popover, by Space
# and then, after Escape, by Down (Orca stood on that item still had the focus gone back to "More" unsaid),
# and a card's "Share…" by Return and by Down. A new start with a tray, on the same home.
kill "$app"
wait_for 10 sh -c "! kill -0 $app 2>/dev/null" || fail "the program did not quit on SIGTERM"
start_trayer "$work/trayer-again.log" NO_AT_BRIDGE=1
start_program
wait_for 20 program_window is_icon >/dev/null || fail "no tray icon appeared on the start for the menus"
open_popover "for its More menu"
# Backwards from where the popover opens: "More" is its last control.
key_until shift+Tab 20 "\"More\"" "More push button"
menu_said_from_keys More space "Roast card…"
xdotool key Escape
wait_for 10 popover_hidden || fail "Escape did not close the popover"
is_weekly() { [ "$NAME" = "Zurez Erazuri" ]; }
menu_item "Wrapped with sample data" debug
wait_for 20 program_window is_weekly >/dev/null || fail "the weekly summary with sample data did not open"
tab_until "\"Share…\"" "Share… push button"
menu_said_from_keys "Share…" Return "Copy Image"

# A notification daemon that Orca reads ("Notification Halvrick …"), the tray still up, and a rest prompt due 6 s
# into work. A prompt arriving in the open popover, where the person is, is said there once, and no
# notification goes out to say it again while they are there. Left unanswered, the popover closed, it goes
# out as a notification, which Orca reads, once: the road back for whoever did not take it in. One arriving
# while another program is active goes out as a notification at once, which Orca reads, once. Neither one's
# bubble says anything more.
kill "$app"
wait_for 10 sh -c "! kill -0 $app 2>/dev/null" || fail "the program did not quit on SIGTERM"
daemon=
for candidate in /usr/lib/notification-daemon/notification-daemon /usr/libexec/notification-daemon; do
    if [ -f "$candidate" ] && [ -x "$candidate" ]; then
        daemon=$candidate
    fi
done
[ -n "$daemon" ] || fail "notification-daemon is missing (scripts/install-deps.sh installs it)"
"$daemon" >"$work/daemon.log" 2>&1 &
pids+=($!)
daemon_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null | grep -q true
}
wait_for 10 daemon_up || fail "notification-daemon did not take the name: $(cat "$work/daemon.log")"
# Whatever the daemon was asked to show before this is on the screen once it answers, and Orca reads it
# before what a key pressed after brings.
daemon_answers() {
    dbus-send --session --print-reply --dest=org.freedesktop.Notifications /org/freedesktop/Notifications \
        org.freedesktop.Notifications.GetServerInformation >/dev/null || fail "notification-daemon did not answer"
}
# Waits until whatever the program would say now has gone to Orca: two ticks more in its log, so that it has
# gone round its event loop since the daemon answered, then a notification of this script's own, which Orca
# reads after it.
settle() {
    local ticks
    ticks=$(grep -c ' · rest ' "$work/app.log")
    two_ticks_more() { [ "$(grep -c ' · rest ' "$work/app.log")" -ge $((ticks + 2)) ]; }
    wait_for 10 two_ticks_more || fail "the program's log went quiet"
    from=$(mark)
    "$server_python" -c 'import dbus
server = dbus.SessionBus().get_object("org.freedesktop.Notifications", "/org/freedesktop/Notifications")
dbus.Interface(server, "org.freedesktop.Notifications").Notify("Script", 0, "", "Settled", "Nothing more.", [], {}, 2000)' ||
        fail "the script's own notification could not be posted"
    expect_said 10 "the script's own notification" "Notification Settled"
}
# Since `prompt_from`, the prompt was read once from its notification and never said by its bubble.
# Usage: read_once_from_notification <what the failure calls the prompt>
read_once_from_notification() {
    local read_out said_here
    read_out=$(said_since "$prompt_from" | grep -c "Notification Halvrick $question")
    said_here=$(said_since "$prompt_from" | grep -c "notification $question")
    [ "$read_out" -eq 1 ] && [ "$said_here" -eq 0 ] ||
        fail "the prompt $1 was read $read_out times from its notification and said $said_here times by the bubble"
}
HALVRICK_REST_MINUTES=0.1 start_program
wait_for 20 program_window is_icon >/dev/null || fail "no tray icon appeared with the daemon"
from=$(mark)
prompt_from=$from
# The click is work: the prompt comes 6 s later, into the open popover.
open_popover "for the prompt to arrive in"
expect_said 40 "the rest prompt arriving in the open popover" "$question"
daemon_answers
# Orca says the key once it has said what came before it.
key_said Tab 10 "the Tab key" "tab"
notified=$(said_since "$prompt_from" | grep -c "Notification Halvrick")
heard=$(said_since "$prompt_from" | grep -c "$question")
[ "$notified" -eq 0 ] && [ "$heard" -eq 1 ] ||
    fail "a prompt arriving in the open popover was said $heard times, $notified of them from a notification"
key_until shift+Tab 10 "\"Not now\"" "Not now push button"
# Left unanswered: Escape closes the popover, the bubble takes the prompt and its notification goes out.
# Orca hears that the popover is no longer the active window: one that it still took for the active window
# would say nothing as it opens again on the "Not now" it kept.
from=$(mark)
prompt_from=$from
events_from=$(wc -l <"$orca_log")
xdotool key Escape
wait_for 10 popover_hidden || fail "Escape did not close the popover"
popover_left() { tail -n "+$((events_from + 1))" "$orca_log" | grep -q "window:deactivate for \[frame | Halvrick\]"; }
wait_for 10 popover_left || fail "Orca heard nothing of the popover closing"
expect_said 20 "the notification of the prompt left unanswered in the popover" "Notification Halvrick $question"
settle
read_once_from_notification "left unanswered in the popover"
# Opened again on the prompt, the popover puts the focus on its "Not now", which answers it.
from=$(mark)
open_popover "on the prompt left unanswered"
expect_said 10 "the rest card's focused answer" "Not now push button"
xdotool key space Escape
wait_for 10 popover_hidden || fail "Escape did not close the popover"
xdotool windowactivate --sync "$elsewhere"
from=$(mark)
prompt_from=$from
xdotool key a
expect_said 40 "the notification of a rest prompt arriving while another program is active" \
    "Notification Halvrick $question"
settle
read_once_from_notification "arriving while another program was active"
# Ended before the desktop goes, so that it quits as on any other day.
kill "$app"
wait_for 10 sh -c "! kill -0 $app 2>/dev/null" || fail "the program did not quit on SIGTERM"
app=

echo "screen-reader: Orca said the first-run greeting, a heads-up, the evening card once, a heads-up in the open popover, a break ended, a rest prompt in its bubble and on the popover's focused answer, a cool-down's start and step, the roast card reached by Tab, a reminder in the open popover with no notification server, once, and, with no tray, a rest prompt arriving in the window while another program was active, once with a server refusing it and once with none, the first items of \"More\" and \"Share…\" opened from the keyboard, a second time too, and, with a notification daemon Orca reads, a rest prompt arriving in the open popover, once, with no notification while the popover was open and once from its notification as it closed on it unanswered, and one arriving while another program was active, once, from its notification"
echo "screen-reader: Orca also said what a press changed: the roast card saved and copied, the folders measured, a challenge started and the question of \"Give up\", and, with no tray, the first answer of a prompt that came while another program was active, with its question, on coming back to the window"
