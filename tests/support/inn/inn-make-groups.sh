#!/usr/bin/env bash
# Creates or removes many newsgroups on the running test INN at once, for tests that need a long
# group list: inn-make-groups.sh make|remove PREFIX COUNT
# The groups are PREFIX.g0 .. PREFIX.g(COUNT-1), posting allowed. One run as root for all of them:
# a script run per group would pay for becoming root thousands of times.
set -euo pipefail
# shellcheck source=tests/support/inn/inn-common.sh
source "$(dirname "$0")/inn-common.sh"

if [ $# -ne 3 ]; then
  echo "usage: inn-make-groups.sh make|remove PREFIX COUNT" >&2
  exit 2
fi
mode="$1"
prefix="$2"
count="$3"
if ! [[ "$prefix" =~ ^[a-z0-9+_-]+(\.[a-z0-9+_-]+)*$ ]] || [ ${#prefix} -gt 180 ]; then
  echo "inn-make-groups: not a newsgroup name: '$prefix'" >&2
  exit 2
fi
if ! [[ "$count" =~ ^[0-9]{1,5}$ ]]; then
  echo "inn-make-groups: COUNT must be a number below 100000, not '$count'" >&2
  exit 2
fi
case "$mode" in make | remove) ;; *)
  echo "inn-make-groups: the first argument is make or remove, not '$mode'" >&2
  exit 2
  ;;
esac

innBecomeRoot "$@"
# The loop runs as the news user in one shell: ctlinnd alone is a few milliseconds a group.
# shellcheck disable=SC2016 # the inner script expands its own arguments
cd / && asNews bash -c '
  mode="$1" prefix="$2" count="$3" ctlinnd="$4"
  failed=0
  for ((i = 0; i < count; i++)); do
    group="$prefix.g$i"
    if [ "$mode" = make ]; then
      out="$("$ctlinnd" -t 30 newgroup "$group" y orvik-tests 2>&1)" || {
        echo "inn-make-groups: ctlinnd newgroup $group failed: $out" >&2
        exit 1
      }
    else
      # A group already gone is no failure of the clean-up; the others are still removed.
      "$ctlinnd" -t 30 rmgroup "$group" >/dev/null 2>&1 || failed=$((failed + 1))
    fi
  done
  echo "inn-make-groups: $mode $count groups $prefix.g* ($failed not removed)"
' inn-make-groups "$mode" "$prefix" "$count" "$innBin/ctlinnd"
