#!/bin/bash
# The real program's Settings driven the way assistive technology drives them: through AT-SPI actions, on a
# virtual desktop of its own with a private session bus and the accessibility bus and registry started here.
# The data folder holds both ledgers with days booked before today and every kind of copy the ledgers keep
# beside them. Settings opens from the "Settings…" button of the program's window (no tray here), asked to
# show itself on the bus. "Monochrome tray icon" switched by its Toggle action is stored in defaults.json,
# switched on and back off. A reset the data folder refuses (a folder holding a file has the name of the
# reset's note) deletes nothing and says so under "Reset all stats…". Pressed again, once the folder is gone,
# and its question answered with "Reset", it leaves in the data folder only the two ledgers, holding no day
# and no moment before the day of the reset, and the running program's lock; the save as the program ends on
# SIGTERM keeps it so.
# Usage: settings-at-spi.sh <path of the halvrick executable>
set -u

# shellcheck source=SCRIPTDIR/at-spi-session.sh
. "$(dirname "$(readlink -f "$0")")/at-spi-session.sh" settings-at-spi "$1"
data="$XDG_DATA_HOME/Halvrick"
defaults="$XDG_CONFIG_HOME/Halvrick/defaults.json"

# What the data folder holds, said as the test fails.
tell_more() {
    if [ -n "${data:-}" ] && [ -d "$data" ]; then
        echo "  the data folder holds:"
        listing | sed 's/^/    /'
    fi
}

# Each file of the data folder with the days it holds.
listing() {
    "$python" - "$data" <<'EOF'
import json, os, re, sys
folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    path = os.path.join(folder, name)
    if os.path.isdir(path):
        print("%s/ (a folder)" % name)
        continue
    raw = open(path, "rb").read()
    try:
        doc = json.loads(raw)
    except ValueError:
        print("%s: not JSON, %d bytes, day-like texts %s"
              % (name, len(raw), sorted(set(re.findall(rb"\d{4}-\d{2}-\d{2}", raw)))))
        continue
    days = sorted(doc.get("days", {})) if isinstance(doc, dict) else []
    print("%s: days %s" % (name, days))
EOF
}

# Whether the data folder holds stats.json and vitals.json, neither with a day before `today` (YYYY-MM-DD)
# nor a moment before `midnight` (seconds since 2001-01-01 UTC, as the ledgers store them), and besides them
# only the running program's lock, which names no day before `today` either.
settled() {
    "$python" - "$data" "$today" "$midnight" <<'EOF'
import json, os, re, sys
folder, today, midnight = sys.argv[1], sys.argv[2], float(sys.argv[3])
DAY = re.compile(r"^\d{4}-\d{2}-\d{2}$")
MOMENTS = {"date", "lastSeen", "folderMeasuredAt"}
def early(value, key=None):
    if isinstance(value, dict):
        return any((DAY.match(k) and k < today) or early(v, k) for k, v in value.items())
    if isinstance(value, list):
        return any(early(v, key) for v in value)
    if isinstance(value, str):
        return key == "day" and value < today
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return key in MOMENTS and value < midnight
    return False
names = set(os.listdir(folder))
if not {"stats.json", "vitals.json"} <= names <= {"stats.json", "vitals.json", "halvrick.lock"}:
    sys.exit(1)
for name in ("stats.json", "vitals.json"):
    try:
        doc = json.load(open(os.path.join(folder, name)))
    except ValueError:
        sys.exit(1)
    if not isinstance(doc, dict) or not isinstance(doc.get("days"), dict) or early(doc):
        sys.exit(1)
if "halvrick.lock" in names:
    lock = open(os.path.join(folder, "halvrick.lock"), "rb").read().decode("utf-8", "replace")
    if any(day < today for day in re.findall(r"\d{4}-\d{2}-\d{2}", lock)):
        sys.exit(1)
EOF
}

# The value of a key in defaults.json: true, false, or nothing when it is absent.
stored() {
    "$python" -c 'import json, sys
try:
    value = json.load(open(sys.argv[1])).get(sys.argv[2])
except (OSError, ValueError):
    value = None
print({True: "true", False: "false"}.get(value, ""))' "$defaults" "$1"
}
stored_is() { [ "$(stored "$1")" = "$2" ]; }

# The first run is done. Both ledgers hold three days before today and a moment of each; beside them, a
# copy of every kind the ledgers keep, each holding days before today too.
echo '{"hasCompletedFirstRun": true}' >"$defaults"
laid=() older=()
for n in 2 9 40; do laid+=("$(date -d "$n days ago" +%F)"); done
for n in 70 100; do older+=("$(date -d "$n days ago" +%F)"); done
"$python" - "$data" "${laid[@]}" "${older[@]}" <<'EOF' || fail "could not lay the data folder"
import datetime, json, os, sys
folder = sys.argv[1]
REFERENCE = datetime.datetime(2001, 1, 1, tzinfo=datetime.timezone.utc)
days = [datetime.date.fromisoformat(d) for d in sys.argv[2:5]]
older = [datetime.date.fromisoformat(d) for d in sys.argv[5:7]]
def moment(day):
    noon = datetime.datetime(day.year, day.month, day.day, 12).astimezone()
    return (noon - REFERENCE).total_seconds()
def stats(days):
    return {"days": {d.isoformat(): {
        "day": d.isoformat(),
        "apps": {"firefox": {"name": "firefox", "isSystem": False, "sweatSeconds": 600.0, "cpuSeconds": 900.0}},
        "sweatingSeconds": 1200.0, "meltdownSeconds": 60.0, "activeSeconds": 7200.0,
        "longestStretchSeconds": 3000.0, "promptsShown": 2, "breaksTaken": 1} for d in days}}
def vitals(days):
    return {"days": {d.isoformat(): {
                "day": d.isoformat(), "peakMemoryUsed": 8 << 30, "peakSwapUsed": 1 << 30,
                "warningSeconds": 120.0, "criticalSeconds": 0.0,
                "apps": {"firefox": {"id": "firefox", "name": "firefox", "peakBytes": 2 << 30,
                                     "lastBytes": 1 << 30, "lastSeen": moment(d)}},
                "folderBytes": {"downloads": 5 << 30}, "minStorageFree": 40 << 30,
                "maxStorageFree": 50 << 30, "folderMeasuredAt": moment(d)} for d in days},
            "snapshots": [{"date": moment(d), "memoryUsed": 8 << 30, "swapUsed": 1 << 30, "pressure": 1,
                           "storageFree": 40 << 30} for d in reversed(days)],
            "events": [{"id": "6A1C2E4B-8D3F-4B7A-9C5E-1F2A3B4C5D60", "date": moment(days[0]),
                        "kind": {"swapStarted": {"bytes": 1 << 30}}}]}
def put(name, content):
    with open(os.path.join(folder, name), "w") as out:
        out.write(content if isinstance(content, str) else json.dumps(content))
put("stats.json", stats(days))
put("vitals.json", vitals(days))
put("stats.json.pruned-%s" % days[1], stats(older))
put("stats.json.pruned-%s-2" % days[1], stats(older[:1]))
put("vitals.json.pruned-%s" % days[1], vitals(older))
put("stats.json.original-%s" % days[2], stats(days))
put("vitals.json.original-%s" % days[2], vitals(days))
put("stats.json.unreadable-%s" % days[0], '{"days": {"%s": {"day": "%s", ' % (older[0], older[0]))
put("vitals.json.unreadable-%s" % days[0], '{"days": {"%s": [' % older[1])
EOF
# Whether every file laid is still there, and both ledgers still hold the days laid.
fixture_kept() {
    "$python" - "$data" "${laid[@]}" <<'PY'
import json, os, re, sys
folder, laid = sys.argv[1], sys.argv[2:]
for name in ("stats.json", "vitals.json"):
    held = json.load(open(os.path.join(folder, name)))["days"]
    if not set(laid) <= set(held):
        sys.exit(1)
copies = [name for name in os.listdir(folder) if re.search(r"\.json\.(pruned|original|unreadable)-", name)]
sys.exit(0 if len(copies) == 7 else 1)
PY
}

# shellcheck disable=SC2119 # nothing changed in its environment
start_program
wait_for 20 activate || fail "the program did not answer Activate on its session bus"

at_spi press "Settings…" || fail "could not open Settings"

# The check box switched by its accessible Toggle is stored, on and back off.
monochrome="Monochrome tray icon"
state=$(at_spi state "$monochrome") || fail "no \"$monochrome\" in Settings"
[ "$state" = unchecked ] || fail "\"$monochrome\" starts checked"
stored_is menuBarMonochrome "" || fail "defaults.json holds menuBarMonochrome before any switch: $(cat "$defaults")"
at_spi toggle "$monochrome" >/dev/null || fail "Toggle did not check \"$monochrome\""
wait_for 10 stored_is menuBarMonochrome true \
    || fail "\"$monochrome\" checked by Toggle was not stored; defaults.json: $(cat "$defaults")"
at_spi toggle "$monochrome" >/dev/null || fail "Toggle did not uncheck \"$monochrome\""
wait_for 10 stored_is menuBarMonochrome false \
    || fail "\"$monochrome\" unchecked by Toggle was not stored; defaults.json: $(cat "$defaults")"

# The reset, asked for and confirmed. A day that begins between here and the check only moves today later.
today=$(date +%F)
midnight=$(($(date -d "$today 00:00" +%s) - 978307200))
# Nothing before the reset took the history away.
fixture_kept || fail "the history laid was gone before the reset"
question="Sweat time, breaks, and memory and storage history for the last 13 months will be deleted."
refused="The stats could not be reset: the data folder refused the change. Nothing was deleted."
says_refused() { at_spi tree | grep -qF "$refused"; }
# An empty folder there would go to make way for the note.
mkdir -p "$data/stats.json.reset-unfinished/kept" || fail "could not lay a folder by the name of the reset's note"
at_spi press "Reset all stats…" || fail "could not press \"Reset all stats…\""
at_spi press Reset "$question" || fail "could not answer the question with \"Reset\""
wait_for 10 says_refused || fail "a refused reset said nothing; the program shows: $(at_spi tree)"
fixture_kept || fail "a refused reset took history away"
[ -d "$data/stats.json.reset-unfinished/kept" ] || fail "a refused reset took what the folder by the note's name held"
rm -r "$data/stats.json.reset-unfinished" || fail "could not remove the folder by the note's name"

at_spi press "Reset all stats…" || fail "could not press \"Reset all stats…\" again"
at_spi press Reset "$question" || fail "could not answer the question with \"Reset\" again"
wait_for 20 settled || fail "after Reset the data folder still holds history from before $today"
says_refused && fail "the reset worked but the sentence of the refused one stays"

# Ended as a session ends it, the program saves both ledgers and exits cleanly (under a sanitizer, with no
# report), and what it saved at the end brings back nothing from before the reset.
quit_program
settled || fail "what the program saved as it ended holds history from before $today"

echo "settings-at-spi: \"$monochrome\" switched by Toggle was stored on and off, a refused Reset said so and kept the history, and Reset left only both ledgers, holding nothing before $today, also once the program ended"
