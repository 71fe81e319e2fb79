#!/usr/bin/env bash
# Installs what Orvik needs to build, test and run on Debian 12: the compiler and build tools,
# GoogleTest and Google Benchmark, Qt 6 Widgets with fonts, GMime for MIME articles, and INN for
# the test news server.
# Installs only what is missing, so a second run costs nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libqt6test6 libgl-dev
  fonts-dejavu-core xvfb xauth
  clang libclang-rt-14-dev
  libgmime-3.0-dev
  libssl-dev zlib1g-dev openssl
  xdg-utils desktop-file-utils appstream openbox
  # The mail system: its sendmail takes the e-mails, delivering to local mailboxes.
  exim4-daemon-light
  # An English word list, the spelling benchmark's lexicon (scripts/lexicon-from-wordlist.sh).
  wamerican
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The news server used by the tests and the demo.
"$(dirname "$0")/install-inn.sh"
