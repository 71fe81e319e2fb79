#!/usr/bin/env bash
# Makes an Orvik lexicon from a word list of one word per line, such as Debian's wamerican
# (/usr/share/dict/american-english): each word with its first letter upper case and the rest
# lower case, words with anything but ASCII letters and apostrophes left out (possessives such
# as "dog's" stay: the checker reads them as one word), each word once, every line ended by LF.
#   scripts/lexicon-from-wordlist.sh [WORDLIST] > ~/orvik/lexicon
set -euo pipefail
list=${1:-/usr/share/dict/american-english}
LC_ALL=C tr -d '\r' <"$list" |
  LC_ALL=C grep -E "^[A-Za-z][A-Za-z']*$" |
  LC_ALL=C awk '{ w = toupper(substr($0, 1, 1)) tolower(substr($0, 2)); if (!seen[w]++) print w }'
