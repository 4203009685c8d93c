#!/bin/bash
# The real program's first run and Settings driven through AT-SPI as assistive technology and the keyboard
# drive them, on a virtual desktop of its own with a private session bus and the accessibility bus and
# registry started here. In the first run, with "Open Halvrick when I log in" ticked, Return typed on "Skip"
# skips: the first run is stored as done and no autostart file is written. In Settings ▸ Focus, the break
# interval's Increase and Decrease actions store it one step of 5 up and down, within 1 to 480; a
# reminder's switch toggled by its action is stored and keeps the keyboard focus.
# Usage: settings-keys-at-spi.sh <path of the halvrick executable>
set -u

# shellcheck source=SCRIPTDIR/at-spi-session.sh
. "$(dirname "$(readlink -f "$0")")/at-spi-session.sh" settings-keys-at-spi "$1"
defaults="$XDG_CONFIG_HOME/Halvrick/defaults.json"
autostart="$XDG_CONFIG_HOME/autostart/halvrick.desktop"

tell_more() {
    echo "  defaults.json: $(cat "$defaults" 2>/dev/null)"
}

# The value of a key in defaults.json as JSON, nothing when it is absent; the reminders as their list.
stored() {
    # shellcheck disable=SC2016 # the dollar is the key's, not the shell's
    "$python" -c 'import base64, json, sys
try:
    value = json.load(open(sys.argv[1])).get(sys.argv[2])
except (OSError, ValueError):
    value = None
if isinstance(value, dict) and "$data" in value:
    value = json.loads(base64.b64decode(value["$data"]))
print("" if value is None else json.dumps(value))' "$defaults" "$1"
}
stored_is() { [ "$(stored "$1")" = "$2" ]; }
reminder_off() { [[ $(stored reminders) == *'"isEnabled": false'* ]]; }

# The first run, "Open Halvrick when I log in" ticked, left by Return on "Skip".
# shellcheck disable=SC2119 # nothing changed in its environment
start_program
login="Open Halvrick when I log in"
if [ "$(at_spi state "$login")" = unchecked ]; then
    at_spi toggle "$login" >/dev/null || fail "could not tick \"$login\""
fi
at_spi focus Skip || fail "could not put the focus on \"Skip\""
at_spi focused Skip || fail "the focus did not come to \"Skip\""
at_spi key 0xff0d || fail "could not type Return"
wait_for 10 stored_is hasCompletedFirstRun true || fail "Return on \"Skip\" did not end the first run"
[ ! -e "$autostart" ] || fail "Return on \"Skip\" wrote $autostart"
quit_program
[ ! -e "$autostart" ] || fail "the program wrote $autostart as it ended"

# Settings ▸ Focus, with the breaks every 60 minutes and one reminder.
"$python" - "$defaults" <<'PY' || fail "could not lay defaults.json"
import base64, json, sys
reminders = [{"id": "11111111-1111-4111-8111-111111111111", "text": "Drink water",
              "schedule": {"every": {"minutes": 30}}, "isEnabled": True}]
json.dump({"hasCompletedFirstRun": True, "restEnabled": True, "restIntervalMinutes": 60,
           "reminders": {"$data": base64.b64encode(json.dumps(reminders).encode()).decode()}},
          open(sys.argv[1], "w"))
PY
# shellcheck disable=SC2119
start_program
wait_for 20 activate || fail "the program did not answer Activate on its session bus"
at_spi press "Settings…" || fail "could not open Settings"
at_spi press Focus || fail "could not open the Focus tab"

# Each action moves the interval by one step and stores it; none leaves the range.
for step in "Increase 65" "Decrease 60" "Decrease 55"; do
    read -r action minutes <<<"$step"
    at_spi act Every "$action" || fail "the break interval has no $action action"
    wait_for 10 stored_is restIntervalMinutes "$minutes" \
        || fail "$action stored restIntervalMinutes $(stored restIntervalMinutes), not $minutes"
done
[ "$(at_spi value Every)" = 55.0 ] || fail "the break interval reads $(at_spi value Every), not 55"

# The reminder's switch, toggled by its action, is stored and keeps the focus.
at_spi focus "Drink water" || fail "could not put the focus on the reminder's switch"
at_spi focused "Drink water" || fail "the focus did not come to the reminder's switch"
at_spi toggle "Drink water" >/dev/null || fail "Toggle did not switch the reminder off"
wait_for 10 reminder_off \
    || fail "the reminder switched off by Toggle was not stored: $(stored reminders)"
at_spi focused "Drink water" || fail "the reminder's switch lost the focus once it was stored"

quit_program
echo "settings-keys-at-spi: Return on \"Skip\" skipped without an autostart file; the break interval stepped by 5 through its actions and was stored; the reminder's switch kept the focus as it was stored"
