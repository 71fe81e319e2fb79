#!/usr/bin/env bash
# Creates a newsgroup on the running test INN: inn-make-group.sh GROUP [FLAG]
# FLAG is the active-file status: y (posting allowed, the default), n (no posting), m (moderated).
# A group that already exists keeps its articles and takes the given flag.
set -euo pipefail
# shellcheck source=tests/support/inn/inn-common.sh
source "$(dirname "$0")/inn-common.sh"

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: inn-make-group.sh GROUP [y|n|m]" >&2
  exit 2
fi
group="$1"
flag="${2:-y}"
# Newsgroup names: lower-case components of letters, digits, "+", "-" and "_", joined by dots.
if ! [[ "$group" =~ ^[a-z0-9+_-]+(\.[a-z0-9+_-]+)*$ ]] || [ ${#group} -gt 200 ]; then
  echo "inn-make-group: not a newsgroup name: '$group'" >&2
  exit 2
fi
case "$flag" in y | n | m) ;; *)
  echo "inn-make-group: flag must be y, n or m, not '$flag'" >&2
  exit 2
  ;;
esac

innBecomeRoot "$@"
if ! out="$(cd / && asNews "$innBin/ctlinnd" -t 30 newgroup "$group" "$flag" orvik-tests 2>&1)"; then
  echo "inn-make-group: ctlinnd newgroup $group failed: $out" >&2
  exit 1
fi
echo "inn-make-group: $group ($flag): $out"
