#!/usr/bin/env bash
# Starts the TLS reader ports of Orvik's tests (inn-tls.conf) after inn-start.sh: a test
# certificate authority and server certificates are made with openssl once, into
# /etc/news/orvik-tls/, and one standalone nnrpd per port runs as the news user with an inn.conf
# of its own (INNCONF) that names its certificate. Already running: checks and leaves them.
# Prints the directory holding ca.pem, the authority the tests trust.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tests/support/inn/inn-common.sh
source "$here/inn-common.sh"
innBecomeRoot "$@"
"$here/inn-start.sh" >/dev/null
innLock

readonly tlsDir="$innEtc/orvik-tls"
readonly kStartSeconds=30

tlsSetting() {
  sed -n -E "s/^[[:space:]]*$1[[:space:]]*=[[:space:]]*([0-9]+)[[:space:]]*$/\1/p" \
    "$here/inn-tls.conf" | tail -n 1
}

# The certificates: made once; a new set replaces all of them (the daemons are restarted).
makeCertificates() {
  [ -f "$tlsDir/done" ] && return 0
  local work
  work="$(mktemp -d)"
  (
    cd "$work"
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Orvik Test Authority" \
      -keyout ca-key.pem -out ca.pem 2>/dev/null
    cat >ca.cnf <<'CNF'
[ca]
default_ca = test
[test]
dir = .
database = index.txt
new_certs_dir = .
serial = serial
default_md = sha256
policy = anything
copy_extensions = copy
unique_subject = no
[anything]
commonName = supplied
CNF
    : >index.txt
    echo 1000 >serial
    # sign NAME SUBJECT-ALT-NAMES [START END]: a server certificate of the authority.
    sign() {
      openssl req -new -newkey rsa:2048 -nodes -subj "/CN=$3" -keyout "$1-key.pem" \
        -addext "subjectAltName=$2" -out "$1.csr" 2>/dev/null
      local dates=(-days 3650)
      if [ $# -ge 5 ]; then dates=(-startdate "$4" -enddate "$5"); fi
      openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca-key.pem -notext \
        "${dates[@]}" -in "$1.csr" -out "$1.pem" 2>/dev/null
    }
    sign server "DNS:localhost,IP:127.0.0.1,IP:::1" localhost
    sign wronghost "DNS:wrong.example.org" wrong.example.org
    sign expired "DNS:localhost,IP:127.0.0.1,IP:::1" localhost 20200101000000Z 20200201000000Z
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=localhost" \
      -addext "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1" \
      -keyout selfsigned-key.pem -out selfsigned.pem 2>/dev/null
  )
  install -d -m 755 -o root -g news "$tlsDir"
  local name
  for name in ca server wronghost expired selfsigned; do
    install -m 644 -o news -g news "$work/$name.pem" "$tlsDir/$name.pem"
    [ "$name" = ca ] || install -m 600 -o news -g news "$work/$name-key.pem" "$tlsDir/$name-key.pem"
  done
  rm -rf "$work"
  touch "$tlsDir/done"
  return 1
}

# inn.conf for certificate NAME: the server's own, naming that certificate.
innConfFor() {
  local target="$tlsDir/inn-$1.conf" work
  work="$(mktemp)"
  grep -Ev '^[[:space:]]*#?[[:space:]]*tls(certfile|keyfile|cafile|capath):' "$innEtc/inn.conf" >"$work"
  {
    printf '%-28s %s\n' "tlscertfile:" "$tlsDir/$1.pem"
    printf '%-28s %s\n' "tlskeyfile:" "$tlsDir/$1-key.pem"
    printf '%-28s %s\n' "tlscafile:" "$tlsDir/ca.pem"
  } >>"$work"
  install -m 644 -o root -g news "$work" "$target"
  rm -f "$work"
  printf '%s\n' "$target"
}

fresh=0
makeCertificates || fresh=1
if ! cmp -s "$here/readers-tls.conf" "$innEtc/readers-orvik-tls.conf"; then
  install -m 644 -o root -g news "$here/readers-tls.conf" "$innEtc/readers-orvik-tls.conf"
  fresh=1
fi

# startDaemon PORT FAMILY ADDRESS CERTIFICATE [-S]
startDaemon() {
  local port="$1" family="$2" address="$3" tlsFlag="${5:-}" conf pidFile="$innRun/nnrpd-$1.pid" pid
  conf="$(innConfFor "$4")"
  if pid="$(innLivePid "$pidFile")"; then
    [ "$fresh" -eq 0 ] && return 0
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  echo "--- $(date -u '+%F %T') nnrpd -D $family $address -p $port $tlsFlag" >>"$innLog"
  (cd / && INNCONF="$conf" asNews "$innBin/nnrpd" -D "$family" "$address" -p "$port" \
    -c readers-orvik-tls.conf $tlsFlag >>"$innLog" 2>&1 9>&-) || true
  local deadline=$((SECONDS + kStartSeconds))
  while ! innLivePid "$pidFile" >/dev/null || ! ss -Htln "sport = :$port" | grep -q .; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "inn-tls-start: nnrpd does not listen on $address port $port within $kStartSeconds s;" \
        "see $innLog and /var/log/news/news.err" >&2
      exit 1
    fi
    sleep 0.2
  done
}

startDaemon "$(tlsSetting tlsPort)" -4 127.0.0.1 server -S
startDaemon "$(tlsSetting starttlsPort)" -4 127.0.0.1 server
startDaemon "$(tlsSetting wrongHostPort)" -4 127.0.0.1 wronghost -S
startDaemon "$(tlsSetting expiredPort)" -4 127.0.0.1 expired -S
startDaemon "$(tlsSetting selfSignedPort)" -4 127.0.0.1 selfsigned -S
startDaemon "$(tlsSetting ipv6Port)" -6 ::1 server
startDaemon "$(tlsSetting ipv6TlsPort)" -6 ::1 server -S
printf '%s\n' "$tlsDir"
