#!/usr/bin/env bash
# Starts the test news server (INN on 127.0.0.1) and gives it the demo's newsgroups, once:
#   orvik.demo.talk      discussions, one thread seven articles deep
#   orvik.demo.binaries  a picture uuencoded in two parts
#   orvik.demo.big       5,000 generated articles in many threads
# A group that already holds its articles is left alone, so running this again costs little.
set -euo pipefail
cd "$(dirname "$0")/.."
readonly inn=tests/support/inn
readonly active=/var/lib/news/active

"$inn/inn-start.sh" >/dev/null

# The highest article number of GROUP on the server, 0 when there is no such group.
highest() {
  awk -v group="$1" '$1 == group { print $2 + 0; found = 1 } END { if (!found) print 0 }' "$active"
}

if [ "$(highest orvik.demo.talk)" -lt 12 ] || [ "$(highest orvik.demo.binaries)" -lt 2 ]; then
  "$inn/inn-make-group.sh" orvik.demo.talk y >/dev/null
  "$inn/inn-make-group.sh" orvik.demo.binaries y >/dev/null
  batch="$(mktemp /tmp/orvik-demo.XXXXXX)"
  trap 'rm -f "$batch"' EXIT
  python3 scripts/demo-articles.py --out "$batch"
  timeout 120 python3 bench/feed_takethis.py "$batch" 127.0.0.1 60 2>/dev/null || true
  echo "demo: posted the discussions and the two-part picture"
fi

if [ "$(highest orvik.demo.big)" -lt 5000 ]; then
  "$inn/inn-load-articles.sh" orvik.demo.big 5000 7 >/dev/null
  echo "demo: posted 5,000 articles to orvik.demo.big"
fi
