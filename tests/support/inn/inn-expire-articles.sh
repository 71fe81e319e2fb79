#!/usr/bin/env bash
# Takes articles off the running test INN as a cancel and the nightly expiry would:
# inn-expire-articles.sh [--cancel-only] GROUP MESSAGE-ID...
# Each article is cancelled (ctlinnd cancel), then the group's overview is expired and its low
# mark moved up (expireover, ctlinnd lowmark), so that GROUP names the oldest article still held.
# With --cancel-only the expiry is left out: GROUP still names the first article cancelled.
set -euo pipefail
# shellcheck source=tests/support/inn/inn-common.sh
source "$(dirname "$0")/inn-common.sh"

expire=1
if [ "${1:-}" = --cancel-only ]; then
  expire=0
  shift
fi
if [ $# -lt 2 ]; then
  echo "usage: inn-expire-articles.sh [--cancel-only] GROUP MESSAGE-ID..." >&2
  exit 2
fi
group="$1"
if ! [[ "$group" =~ ^[a-z0-9+_-]+(\.[a-z0-9+_-]+)*$ ]] || [ ${#group} -gt 200 ]; then
  echo "inn-expire-articles: not a newsgroup name: '$group'" >&2
  exit 2
fi
for id in "${@:2}"; do
  if ! [[ "$id" =~ ^\<[!-=?-~]+\>$ ]] || [ ${#id} -gt 250 ]; then
    echo "inn-expire-articles: not a Message-ID: '$id'" >&2
    exit 2
  fi
done

if [ "$expire" = 0 ]; then
  innBecomeRoot --cancel-only "$@"
else
  innBecomeRoot "$@"
fi
for id in "${@:2}"; do
  if ! out="$(cd / && asNews "$innBin/ctlinnd" -t 30 cancel "$id" 2>&1)"; then
    echo "inn-expire-articles: ctlinnd cancel $id failed: $out" >&2
    exit 1
  fi
done
if [ "$expire" = 0 ]; then
  echo "inn-expire-articles: $group: $(($# - 1)) cancelled"
  exit 0
fi
lowmarks="$(mktemp /tmp/orvik-lowmark-XXXXXX)"
trap 'rm -f "$lowmarks"' EXIT
chown news "$lowmarks"
printf '%s\n' "$group" | (cd / && asNews "$innBin/expireover" -f - -Z "$lowmarks") >/dev/null
if [ -s "$lowmarks" ]; then
  (cd / && asNews "$innBin/ctlinnd" -t 30 lowmark "$lowmarks") >/dev/null
fi
echo "inn-expire-articles: $group: $(($# - 1)) cancelled and expired"
