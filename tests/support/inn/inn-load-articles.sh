#!/usr/bin/env bash
# Fills a newsgroup of the running test INN with generated threaded articles:
#   inn-load-articles.sh GROUP COUNT [SEED]
# Creates the group if needed, writes COUNT articles with bench/make_articles.py (dates within the
# last 8 days) and feeds them with bench/feed_takethis.py (MODE STREAM, TAKETHIS). INN refuses a
# Message-ID it has seen, and the same GROUP, COUNT and SEED give the same Message-IDs: use a new
# seed (or group) to add more. Fails unless INN accepted all COUNT articles.
set -euo pipefail
# shellcheck source=tests/support/inn/inn-common.sh
source "$(dirname "$0")/inn-common.sh"
readonly benchDir="$innDir/../../../bench"

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: inn-load-articles.sh GROUP COUNT [SEED]" >&2
  exit 2
fi
group="$1"
count="$2"
seed="${3:-1}"
if ! [[ "$count" =~ ^[1-9][0-9]{0,6}$ ]] || ! [[ "$seed" =~ ^[0-9]{1,9}$ ]]; then
  echo "inn-load-articles: COUNT must be 1 to 9999999 and SEED a number" >&2
  exit 2
fi

"$innDir/inn-make-group.sh" "$group" y >/dev/null

batch="$(mktemp /tmp/orvik-articles.XXXXXX)"
log="$(mktemp /tmp/orvik-feed.XXXXXX)"
trap 'rm -f "$batch" "$log"' EXIT
python3 "$benchDir/make_articles.py" --group "$group" --count "$count" --seed "$seed" \
  --out "$batch" 2>/dev/null
# The feed has its own deadline; the timeout is a second guard against a stalled server. INN takes
# a few hundred articles a second alone, but when the sanitizer runs feed several groups at once
# beside every other test it was seen taking 59 a second: the deadline leaves room for 25 a second.
deadline=$((60 + count / 25))
if ! timeout "$((deadline + 30))" python3 "$benchDir/feed_takethis.py" "$batch" "$innHost" \
  "$deadline" 2>"$log"; then
  echo "inn-load-articles: feeding $group failed:" >&2
  cat "$log" >&2
  exit 1
fi
if ! grep -q "239 ok=$count " "$log"; then
  echo "inn-load-articles: INN did not accept all $count articles for $group:" >&2
  cat "$log" >&2
  exit 1
fi
echo "inn-load-articles: $group: $count articles (seed $seed)"
