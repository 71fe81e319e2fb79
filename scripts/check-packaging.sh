#!/usr/bin/env bash
# Checks what `cmake --install` and the Debian package put on a machine, from the build folder
# given (build by default): the desktop entry, the AppStream metainfo and the manual page pass
# their validators; the package unpacks into a scratch root, its program and Qt display are
# stripped (their debug symbols in the -dbgsym package beside it), and the orvik in it answers
# --version (the package's version, which the metainfo and the manual page give too), --help and
# an unknown option as it should.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

DESTDIR="$scratch/install" cmake --install "$build" --prefix /usr >/dev/null
root="$scratch/install/usr"
for f in bin/orvik share/applications/org.orvik.Orvik.desktop \
         share/metainfo/org.orvik.Orvik.metainfo.xml share/man/man1/orvik.1 \
         share/icons/hicolor/scalable/apps/org.orvik.Orvik.svg \
         share/icons/hicolor/{48x48,64x64,128x128,256x256}/apps/org.orvik.Orvik.png \
         share/doc/orvik/README.md; do
  [ -s "$root/$f" ] || { echo "check-packaging: $f was not installed" >&2; exit 1; }
done
# The Qt display, where the program looks for it, when the build has one.
qt_display=
if [ -e "$build/orvik-qt.so" ]; then
  qt_display=lib/orvik/orvik-qt.so
  [ -s "$root/$qt_display" ] || { echo "check-packaging: $qt_display was not installed" >&2; exit 1; }
fi
desktop-file-validate "$root/share/applications/org.orvik.Orvik.desktop"
appstreamcli validate --no-net --pedantic "$root/share/metainfo/org.orvik.Orvik.metainfo.xml" >/dev/null
MANWIDTH=80 man -l "$root/share/man/man1/orvik.1" 2>&1 >/dev/null | (! grep .) \
  || { echo "check-packaging: the manual page has warnings" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/package" >/dev/null)
deb="$(ls "$scratch"/package/orvik_*.deb)"
dpkg-deb --field "$deb" Package Version Depends | sed 's/^/check-packaging: /'
dpkg-deb -x "$deb" "$scratch/root"
orvik="$scratch/root/usr/bin/orvik"
# "Orvik Home" opens the README beside the installed program.
[ -s "$scratch/root/usr/share/doc/orvik/README.md" ] \
  || { echo "check-packaging: the package has no README" >&2; exit 1; }
# One version everywhere: the package's, the program's, the metainfo's and the manual page's.
package_version="$(dpkg-deb --field "$deb" Version)"
version="$("$orvik" --version)"
[ "$version" = "orvik $package_version" ] \
  || { echo "check-packaging: --version printed '$version' in package $package_version" >&2; exit 1; }
grep -q "<release version=\"$package_version\"" "$scratch/root/usr/share/metainfo/org.orvik.Orvik.metainfo.xml" \
  || { echo "check-packaging: the metainfo does not give version $package_version" >&2; exit 1; }
head -1 "$scratch/root/usr/share/man/man1/orvik.1" | grep -qF "\"Orvik $package_version\"" \
  || { echo "check-packaging: the manual page does not give version $package_version" >&2; exit 1; }
# The binaries are stripped; their debug symbols are in the -dbgsym package.
# (readelf, of binutils, lists the sections: a stripped binary has no symbol table and no
# debugging sections.)
for binary in "$orvik" ${qt_display:+"$scratch/root/usr/$qt_display"}; do
  sections="$(readelf -S -W "$binary")"
  if grep -qE ' \.(symtab|debug_[a-z]+) ' <<<"$sections"; then
    echo "check-packaging: $binary is not stripped:" >&2
    grep -E ' \.(symtab|debug_[a-z]+) ' <<<"$sections" >&2
    exit 1
  fi
done
dbgsym="$(ls "$scratch"/package/orvik-dbgsym_*.ddeb 2>/dev/null || true)"
[ -n "$dbgsym" ] && dpkg-deb --contents "$dbgsym" | grep -c '/usr/lib/debug/.build-id/' >/dev/null \
  || { echo "check-packaging: no debug symbols package" >&2; exit 1; }
echo "check-packaging: $(basename "$deb") $(du -k "$deb" | cut -f1) KB, $(basename "$dbgsym") $(du -k "$dbgsym" | cut -f1) KB"
"$orvik" --help | grep -q -- '--headless' || { echo "check-packaging: --help" >&2; exit 1; }
status=0
"$orvik" --no-such-option 2>/dev/null || status=$?
[ "$status" -eq 2 ] || { echo "check-packaging: an unknown option exited $status" >&2; exit 1; }
# The installed program's "Orvik Home" opens that README, through xdg-open.
mkdir -p "$scratch/bin" "$scratch/home"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s/opened"\n' "$scratch" > "$scratch/bin/xdg-open"
chmod +x "$scratch/bin/xdg-open"
printf 'start\nalert "Orvik Home"\nmenu Orvik Help "Using Orvik"\nquit\n' \
  | HOME="$scratch/home" PATH="$scratch/bin:$PATH" "$orvik" --headless >/dev/null
for i in $(seq 50); do [ -s "$scratch/opened" ] && break; sleep 0.1; done
opened="$(cat "$scratch/opened" 2>/dev/null || true)"
[ "$opened" = "$(realpath "$scratch/root/usr/share/doc/orvik/README.md")" ] \
  || { echo "check-packaging: Orvik Home opened '$opened'" >&2; exit 1; }
# The installed program opens its windows through the Qt display installed beside it.
if [ -n "$qt_display" ]; then
  [ -s "$scratch/root/usr/$qt_display" ] || { echo "check-packaging: the package has no $qt_display" >&2; exit 1; }
  printf 'start\nquit\n' > "$scratch/windows-script"
  HOME="$scratch/home" QT_QPA_PLATFORM=offscreen timeout 60 "$orvik" --script "$scratch/windows-script" \
    >/dev/null 2>"$scratch/windows-err" \
    || { echo "check-packaging: the packaged program did not open its windows:" >&2
         cat "$scratch/windows-err" >&2; exit 1; }
fi
echo "check-packaging: $version installs and runs from the package"
