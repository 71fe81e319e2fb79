#!/usr/bin/env bash
# Installs INN 2.7 from Debian (package inn2), the news server of the tests, the benchmarks and the
# demo. Does nothing when it is already installed and configured. Never leaves the server running:
# the test and demo scripts start it on loopback when they need it (tests/support/inn/).
set -euo pipefail

# The package's configuration step refuses to finish unless inn.conf names a domain.
readonly kDomain="orvik.test"
readonly kInnConf="/etc/news/inn.conf"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

installed() {
  dpkg-query -W -f='${Status}' inn2 2>/dev/null | grep -q "install ok installed"
}

hasDomain() {
  [ -f "$kInnConf" ] && grep -Eq '^[[:space:]]*domain:[[:space:]]*[^[:space:]]' "$kInnConf"
}

if installed && hasDomain; then
  exit 0
fi

echo "install-inn: installing INN (inn2)"
export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300
  -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold)

# Keep the package scripts from starting innd, cron or the mail transport agent as services while
# they are installed: this machine runs no service manager, and a server started by the package
# would hold port 119 with the packaged set-up. Debian's policy-rc.d hook is the standard way. An
# existing hook (a container image's own) is left alone.
policy="/usr/sbin/policy-rc.d"
ownPolicy=0
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\n# Temporary, made by Orvik install-inn.sh.\nexit 101\n' |
    $SUDO tee "$policy" >/dev/null
  $SUDO chmod 755 "$policy"
  ownPolicy=1
fi
cleanup() {
  if [ "$ownPolicy" -eq 1 ]; then $SUDO rm -f "$policy"; fi
}
trap cleanup EXIT

setDomain() {
  [ -f "$kInnConf" ] || return 0
  if ! hasDomain; then
    # Replace a commented or empty domain line, or add one.
    if grep -Eq '^[[:space:]]*#?[[:space:]]*domain:' "$kInnConf"; then
      $SUDO sed -i -E "0,/^[[:space:]]*#?[[:space:]]*domain:.*/s//domain:                     $kDomain/" \
        "$kInnConf"
    else
      echo "domain:                     $kDomain" | $SUDO tee -a "$kInnConf" >/dev/null
    fi
  fi
}

if ! installed; then
  # A package list without inn2 (a fresh machine) needs an update first.
  if ! apt-cache show inn2 >/dev/null 2>&1; then
    $SUDO apt-get update -qq
  fi
  # The first attempt unpacks everything; its configuration step fails for want of a domain.
  if ! $SUDO "${apt[@]}" install inn2; then
    echo "install-inn: first configuration failed as expected, setting domain $kDomain"
  fi
fi

setDomain
if ! installed; then
  $SUDO dpkg --configure -a
fi

if ! installed || ! hasDomain; then
  echo "install-inn: inn2 is not installed and configured; see the messages above" >&2
  exit 1
fi
echo "install-inn: INN installed ($(dpkg-query -W -f='${Version}' inn2))"
