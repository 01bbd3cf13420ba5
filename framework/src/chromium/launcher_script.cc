/*
 * Holds the launcher as bash source in a raw string; nothing here runs it. Its order of steps
 * matters. It says hello before silencing stderr, and it proves the pipe connection before the
 * slow TCP_NODELAY step. It closes its own copy of fd 5 after starting the browser, so the pipe
 * closes when the browser does. Its loop polls the control connection every 0.05 s, and every way
 * out of that loop ends the process group the same way.
 */
#include "chromium/launcher_script.h"

namespace chromium {

// Shutdown sends TERM to the browser's process group, checks up to 50 times at 0.1 s (about 5 s)
// for the group to empty, then sends KILL regardless. A read timeout returns a status above 128
// and the loop goes on; end of file returns 1 and ends it. Early failures report error and exited,
// then exit 0, since the status travels in the exited line. The last five log lines are forwarded
// only if "ready" never came, and a temporary profile is removed before the final exited line.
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

# The browser's protocol pipe: a second connection to the framework, proven
# with the same token, given to the browser as both of its pipe descriptors
# (3 in, 4 out). No socket of the browser's ever listens for it.
if ! exec 5<>"/dev/tcp/127.0.0.1/$KOVREL_CONTROL_PORT"; then
  say "error cannot open the browser's connection to the application"
  say "exited 1"
  exit 0
fi
printf 'pipe %s\n' "$KOVREL_CONTROL_TOKEN" >&5
# The browser's messages are small and each waits for its answer: without
# this, every one of them waits out the peer's delayed acknowledgement.
# After the line above: the framework gives that line only a few seconds,
# and starting an interpreter on a busy machine can take longer.
python3 -c 'import socket
s = socket.socket(fileno=5)
s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
s.detach()' 2>/dev/null ||
  say "log the browser's connection keeps its write delay (no python3)"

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

args=()
if [ -n "$KOVREL_CHROMIUM_ARGS" ]; then
  mapfile -t args <<<"$KOVREL_CHROMIUM_ARGS"
fi
log="$profile/browser-output.log"
# The browser needs none of this, and the token is nobody else's business.
export -n KOVREL_LAUNCHER KOVREL_CONTROL_PORT KOVREL_CONTROL_TOKEN \
  KOVREL_CHROMIUM KOVREL_PROFILE KOVREL_CHROMIUM_ARGS
# A session of its own: stopping the group reaches every helper process.
setsid "$KOVREL_CHROMIUM" "--user-data-dir=$profile" "${args[@]}" \
  </dev/null >"$log" 2>&1 3<&5 4>&5 5>&- &
browser=$!
# Only the browser holds the pipe, so its end reaches the framework at once.
exec 5>&-

status=""
ready=0  # the framework has spoken with the browser
while :; do
  if ! kill -0 "$browser" 2>/dev/null; then
    wait "$browser" 2>/dev/null
    status=$?
    break
  fi
  if read -r -t 0.05 line <&3; then
    [ "$line" = stop ] && break
    [ "$line" = ready ] && ready=1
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
if [ "$ready" = 0 ] && [ -f "$log" ]; then
  tail -n 5 -- "$log" | while IFS= read -r text; do say "log $text"; done
fi
if [ "$temporary" = 1 ]; then
  rm -rf -- "$profile"
fi
say "exited $status"
)LAUNCHER";

}  // namespace chromium
