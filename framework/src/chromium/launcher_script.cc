#include "chromium/launcher_script.h"

namespace chromium {

const char kLauncherScript[] = R"LAUNCHER(
set -u
umask 077
exec 3<>"/dev/tcp/127.0.0.1/$KOVREL_CONTROL_PORT" || exit 1
say() { printf '%s\n' "$*" >&3 2>/dev/null; }
say "hello $KOVREL_CONTROL_TOKEN"
# Everything worth saying goes through the control connection; the shell's
# own notices (a browser ended by a signal) would only clutter the
# application's output.
exec 2>/dev/null

if [ ! -x "$KOVREL_CHROMIUM" ] || [ -d "$KOVREL_CHROMIUM" ]; then
  say "error Chromium was not found at $KOVREL_CHROMIUM"
  say "exited 127"
  exit 0
fi

temporary=0
if [ -n "$KOVREL_PROFILE" ]; then
  profile=$KOVREL_PROFILE
  if ! mkdir -p -- "$profile" || ! chmod 700 -- "$profile"; then
    say "error cannot create the profile directory $profile"
    say "exited 1"
    exit 0
  fi
else
  if ! profile=$(mktemp -d "${TMPDIR:-/tmp}/kovrel-profile.XXXXXXXXXX"); then
    say "error cannot create a temporary profile directory"
    say "exited 1"
    exit 0
  fi
  temporary=1
fi
say "profile $profile"
rm -f -- "$profile/DevToolsActivePort"

args=()
if [ -n "$KOVREL_CHROMIUM_ARGS" ]; then
  mapfile -t args <<<"$KOVREL_CHROMIUM_ARGS"
fi
log="$profile/browser-output.log"
# A session of its own: stopping the group reaches every helper process.
setsid "$KOVREL_CHROMIUM" "--user-data-dir=$profile" "${args[@]}" \
  </dev/null >"$log" 2>&1 &
browser=$!

status=""
reported=0
while :; do
  if [ "$reported" = 0 ] && [ -s "$profile/DevToolsActivePort" ]; then
    port="" path=""
    { read -r port && read -r path; } <"$profile/DevToolsActivePort"
    if [ -n "$port" ] && [ -n "$path" ]; then
      say "devtools $port $path"
      reported=1
    fi
  fi
  if ! kill -0 "$browser" 2>/dev/null; then
    wait "$browser" 2>/dev/null
    status=$?
    break
  fi
  if read -r -t 0.05 line <&3; then
    [ "$line" = stop ] && break
  elif [ $? -le 128 ]; then
    break  # the framework's process has gone
  fi
done

kill -TERM -- "-$browser" 2>/dev/null
for _ in $(seq 1 50); do
  kill -0 -- "-$browser" 2>/dev/null || break
  sleep 0.1
done
kill -KILL -- "-$browser" 2>/dev/null
if [ -z "$status" ]; then
  wait "$browser" 2>/dev/null
  status=$?
fi
if [ "$reported" = 0 ] && [ -f "$log" ]; then
  tail -n 5 -- "$log" | while IFS= read -r text; do say "log $text"; done
fi
if [ "$temporary" = 1 ]; then
  rm -rf -- "$profile"
fi
say "exited $status"
)LAUNCHER";

}  // namespace chromium
