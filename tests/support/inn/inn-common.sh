# shellcheck shell=bash disable=SC2034
# Shared by the INN scripts of this folder (sourced, not run). Reads inn-test.conf, runs the
# caller again as root when needed, and gives small helpers for talking to the server.

innDir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
readonly innDir
readonly innBin="/usr/lib/news/bin"
readonly innEtc="/etc/news"
readonly innRun="/run/news"
readonly innLog="/var/log/news/orvik-inn.log"

# One value of inn-test.conf; the file is data, never run as shell.
innSetting() {
  local value
  value="$(sed -n -E "s/^[[:space:]]*$1[[:space:]]*=[[:space:]]*(.*[^[:space:]])[[:space:]]*$/\1/p" \
    "$innDir/inn-test.conf" | tail -n 1)"
  if [ -z "$value" ]; then
    echo "inn: no '$1' in $innDir/inn-test.conf" >&2
    return 1
  fi
  printf '%s\n' "$value"
}

innHost="$(innSetting host)"
innPort="$(innSetting port)"
innAuthPort="$(innSetting authPort)"
readonly innHost innPort innAuthPort

# The configuration and the server belong to root and the news user: run the script as root.
innBecomeRoot() {
  if [ "$(id -u)" -ne 0 ]; then
    exec sudo -- "$0" "$@"
  fi
}

asNews() {
  runuser -u news -- "$@"
}

innInstalled() {
  dpkg-query -W -f='${Status}' inn2 2>/dev/null | grep -q "install ok installed"
}

# Serialises start, stop and configuration among scripts run at the same time (parallel tests).
innLock() {
  exec 9>"/run/lock/orvik-inn.lock"
  if ! flock -w 120 9; then
    echo "inn: another INN script holds /run/lock/orvik-inn.lock for more than 120 s" >&2
    exit 1
  fi
}

# The first line a server on 127.0.0.1:PORT sends, or nothing; gives up after 3 seconds.
innGreeting() {
  # shellcheck disable=SC2016 # the inner script expands its own arguments
  timeout 3 bash -c '
    exec 3<>"/dev/tcp/$0/$1" || exit 1
    IFS= read -r -t 2 line <&3 || exit 1
    printf "%s\n" "${line%$'"'"'\r'"'"'}"
    printf "QUIT\r\n" >&3
    exec 3>&-' "$innHost" "$1" 2>/dev/null || true
}

# Waits up to SECONDS for a "200" greeting on PORT. Gives up early when, after a few seconds of
# grace, no live process stands behind PIDFILE (the daemon failed to start).
innWaitForGreeting() {
  local port="$1" pidFile="$3" greeting start=$SECONDS deadline=$((SECONDS + $2))
  while [ "$SECONDS" -lt "$deadline" ]; do
    greeting="$(innGreeting "$port")"
    case "$greeting" in
      200*) printf '%s\n' "$greeting"; return 0 ;;
    esac
    if [ $((SECONDS - start)) -ge 3 ] && ! innLivePid "$pidFile" >/dev/null; then
      return 1
    fi
    sleep 0.2
  done
  return 1
}

# The pid in FILE when that process is alive.
innLivePid() {
  local pid
  [ -f "$1" ] || return 1
  pid="$(cat "$1" 2>/dev/null)"
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && printf '%s\n' "$pid"
}

readonly innPidFile="$innRun/innd.pid"
readonly nnrpdPidFile="$innRun/nnrpd-$innAuthPort.pid"
