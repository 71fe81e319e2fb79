#!/usr/bin/env bash
# Builds Orvik and starts it. Without settings of your own ($HOME/orvik/.orvikConfig) it starts
# the demo: the news server on this machine with a few sample groups, and Orvik on a data
# directory of its own ($HOME/.orvik-demo/orvik) that points at it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only the program itself: ./test.sh builds the tests.
cmake --build build -j"$(nproc)" --target orvik

if [ -f "$HOME/orvik/.orvikConfig" ]; then
  exec ./build/orvik "$@"
fi

demoHome="$HOME/.orvik-demo"
echo "run: no settings in $HOME/orvik yet, so this is the demo."
if ./scripts/demo-seed.sh; then
  echo "run: the news server INN runs on 127.0.0.1:119 with the groups orvik.demo.talk,"
  echo "     orvik.demo.binaries (a picture in two parts) and orvik.demo.big (5,000 articles)."
else
  echo "run: the demo news server could not be started; Orvik starts without it." >&2
fi
if [ ! -f "$demoHome/orvik/.orvikConfig" ]; then
  mkdir -p "$demoHome/orvik"
  # Server 127.0.0.1, default options (flags byte 8), no identity, no password.
  (umask 077 && printf '127.0.0.1\n\010\n\n\n0\n\n\n\n\n' >"$demoHome/orvik/.orvikConfig")
fi
echo "run: Orvik keeps the demo's data in $demoHome/orvik (delete it to start the demo afresh)."
echo "run: to use your own news server instead: cp -r $demoHome/orvik $HOME/orvik, run"
echo "     ./run.sh again (it then starts on your own data) and name your server in"
echo "     Config > Server and Auth."
HOME="$demoHome" exec ./build/orvik "$@"
