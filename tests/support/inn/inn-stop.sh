#!/usr/bin/env bash
# Stops the INN of Orvik's tests: the standalone nnrpd of the authenticated port, then innd.
# Not running: nothing to do.
set -euo pipefail
# shellcheck source=tests/support/inn/inn-common.sh
source "$(dirname "$0")/inn-common.sh"
innBecomeRoot "$@"
# inn-start.sh calls this while it holds the lock already.
if [ "${1:-}" != "--locked" ]; then innLock; fi

readonly kStopSeconds=30

# Waits until PID has gone, up to kStopSeconds.
waitGone() {
  local deadline=$((SECONDS + kStopSeconds))
  while kill -0 "$1" 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ]; then return 1; fi
    sleep 0.2
  done
}

if pid="$(innLivePid "$nnrpdPidFile")"; then
  kill "$pid"
  if ! waitGone "$pid"; then
    echo "inn-stop: nnrpd (pid $pid) did not stop within $kStopSeconds s" >&2
    exit 1
  fi
fi
rm -f "$nnrpdPidFile"

if pid="$(innLivePid "$innPidFile")"; then
  # What rc.news stop does for this set-up (no innwatch, no cnfsstat), without its 5-second
  # polling: innd removes its pid file as it exits.
  echo "--- $(date -u '+%F %T') ctlinnd shutdown" >>"$innLog"
  (cd / && asNews "$innBin/ctlinnd" -t 30 shutdown "orvik inn-stop" >>"$innLog" 2>&1 9>&-) ||
    kill "$pid" 2>/dev/null || true
  if ! waitGone "$pid"; then
    echo "inn-stop: innd (pid $pid) did not stop within $kStopSeconds s" >&2
    exit 1
  fi
fi
echo "inn-stop: INN stopped"
