#!/usr/bin/env bash
# Sets INN up for Orvik's tests (loopback only, see inn-test.conf) and starts it as the news user:
# innd on 127.0.0.1:119 for feeds and readers that need no password, and nnrpd as a standalone
# daemon on 127.0.0.1:1119 for readers that must authenticate. Already running: checks and leaves
# it. Exits non-zero with a message when a server does not greet within 30 seconds.
set -euo pipefail
# shellcheck source=tests/support/inn/inn-common.sh
source "$(dirname "$0")/inn-common.sh"
innBecomeRoot "$@"
innLock

readonly kStartSeconds=30

if ! innInstalled; then
  echo "inn-start: INN (inn2) is not installed; run scripts/install-inn.sh" >&2
  exit 1
fi

changed=0

# Installs SOURCE as /etc/news/NAME when its content differs.
installConfig() {
  local source="$1" target="$innEtc/$2"
  if ! cmp -s "$source" "$target"; then
    install -m 644 -o root -g news "$source" "$target"
    changed=1
  fi
}

# Writes every "key: value" of inn.conf.settings into inn.conf, replacing the key's line.
configureInnConf() {
  local work key value
  work="$(mktemp)"
  cp "$innEtc/inn.conf" "$work"
  while IFS= read -r line; do
    case "$line" in '#'* | '') continue ;; esac
    key="${line%%:*}"
    value="$(printf '%s' "${line#*:}" | sed -E 's/^[[:space:]]+//')"
    if grep -Eq "^[[:space:]]*#?[[:space:]]*$key:" "$work"; then
      # Replace the first (possibly commented) line of the key, drop any later ones.
      awk -v key="$key" -v value="$value" '
        $0 ~ "^[[:space:]]*#?[[:space:]]*" key ":" {
          if (!done) { printf "%-28s %s\n", key ":", value; done = 1 }
          next
        }
        { print }' "$work" >"$work.new"
      mv "$work.new" "$work"
    else
      printf '%-28s %s\n' "$key:" "$value" >>"$work"
    fi
  done <"$innDir/inn.conf.settings"
  if ! cmp -s "$work" "$innEtc/inn.conf"; then
    install -m 644 -o root -g news "$work" "$innEtc/inn.conf"
    changed=1
  fi
  rm -f "$work"
}

# The password file that ckpasswd checks: "user:crypt(3) hash", rewritten when the test
# credentials change. perl comes with INN and hashes through the system's crypt(3).
configurePasswords() {
  local file="$innEtc/orvik-test.passwd" user password
  user="$(innSetting authUser)"
  password="$(innSetting authPassword)"
  if [ -f "$file" ] && ORVIK_USER="$user" ORVIK_PASSWORD="$password" perl -e '
      open(my $f, "<", $ARGV[0]) or exit 1;
      my ($u, $h) = split(/:/, scalar(<$f>) // "", 2);
      chomp($h) if defined $h;
      exit(($u eq $ENV{ORVIK_USER} && defined $h && crypt($ENV{ORVIK_PASSWORD}, $h) eq $h) ? 0 : 1);
    ' "$file"; then
    return 0
  fi
  local work
  work="$(mktemp)"
  ORVIK_USER="$user" ORVIK_PASSWORD="$password" perl -e '
    my @c = ("a".."z", "A".."Z", "0".."9", ".", "/");
    open(my $r, "<", "/dev/urandom") or die "no /dev/urandom\n";
    read($r, my $bytes, 16) == 16 or die "short read\n";
    my $salt = join("", map { $c[ord($_) % 64] } split(//, $bytes));
    my $hash = crypt($ENV{ORVIK_PASSWORD}, "\$6\$$salt\$");
    die "crypt(3) has no SHA-512\n" unless defined $hash && $hash =~ /^\$6\$/;
    print "$ENV{ORVIK_USER}:$hash\n";
  ' >"$work"
  install -m 640 -o root -g news "$work" "$file"
  rm -f "$work"
}

configureInnConf
installConfig "$innDir/readers.conf" readers.conf
installConfig "$innDir/readers-auth.conf" readers-orvik-auth.conf
installConfig "$innDir/incoming.conf" incoming.conf
installConfig "$innDir/expire.ctl" expire.ctl
configurePasswords

# /run is emptied at boot; rc.news needs its directory. The day stamp keeps rc.news from mailing
# a "need to run news.daily?" warning at every start.
install -d -m 775 -o news -g news "$innRun"
asNews touch /var/lib/news/.news.daily
touch "$innLog" && chown news:news "$innLog"

if [ "$changed" -eq 1 ]; then
  # A running server keeps the settings it started with.
  if innLivePid "$innPidFile" >/dev/null || innLivePid "$nnrpdPidFile" >/dev/null; then
    echo "inn-start: configuration changed, restarting INN"
    "$innDir/inn-stop.sh" --locked
  fi
fi

if ! innLivePid "$innPidFile" >/dev/null; then
  echo "--- $(date -u '+%F %T') rc.news start" >>"$innLog"
  # The daemons must not inherit the lock (fd 9), or they would hold it for as long as they run.
  (cd / && asNews "$innBin/rc.news" start >>"$innLog" 2>&1 9>&-) || true
fi
if ! greeting="$(innWaitForGreeting "$innPort" "$kStartSeconds" "$innPidFile")"; then
  echo "inn-start: innd does not greet on $innHost:$innPort within $kStartSeconds s" \
    "or has exited; see $innLog and /var/log/news/news.err" >&2
  tail -n 20 "$innLog" >&2 || true
  exit 1
fi
echo "inn-start: $innHost:$innPort: $greeting"

if ! innLivePid "$nnrpdPidFile" >/dev/null; then
  echo "--- $(date -u '+%F %T') nnrpd -D on port $innAuthPort" >>"$innLog"
  (cd / && asNews "$innBin/nnrpd" -D -4 "$innHost" -p "$innAuthPort" \
    -c readers-orvik-auth.conf >>"$innLog" 2>&1 9>&-) || true
fi
if ! greeting="$(innWaitForGreeting "$innAuthPort" "$kStartSeconds" "$nnrpdPidFile")"; then
  echo "inn-start: nnrpd does not greet on $innHost:$innAuthPort within $kStartSeconds s" \
    "or has exited; see $innLog and /var/log/news/news.err" >&2
  tail -n 20 "$innLog" >&2 || true
  exit 1
fi
echo "inn-start: $innHost:$innAuthPort: $greeting"
