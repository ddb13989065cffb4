#!/usr/bin/env bash
# installed_files.sh ROOT VERSION: the tree installed below ROOT/usr (by
# cmake --install or from the Debian package) has the programs and the
# desktop's files, and no test or benchmark program; the installed programs
# run and tell the version; the desktop entry and the manual pages are sound.
set -euo pipefail
root=$1
version=$2
usr=$root/usr
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

for file in bin/tavro bin/kivex bin/tavro-unzip \
            share/applications/tavro.desktop \
            share/metainfo/io.github.tavro.tavro.metainfo.xml \
            share/mime/packages/tavro.xml \
            share/icons/hicolor/scalable/apps/tavro.svg \
            share/man/man1/tavro.1 share/man/man1/kivex.1 share/man/man1/tavro-unzip.1 \
            share/doc/tavro/LICENSE; do
  [ -f "$usr/$file" ] || fail "$file is not installed"
done
for program in bin/tavro bin/kivex bin/tavro-unzip; do
  [ -x "$usr/$program" ] || fail "$program is not executable"
done
strays=$(cd "$root" && find . -type f \( -path './usr/*' -prune -o -print \))
[ -z "$strays" ] || fail "installed outside /usr: $strays"
shipped_tests=$(cd "$usr" && find . -type f \( -name '*test*' -o -name 'fuzz_*' \
                                               -o -name '*bench*' -o -name '*packetgen*' \))
[ -z "$shipped_tests" ] || fail "test programs installed: $shipped_tests"

# Run without a display: both answer before they need one.
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY "$usr/bin/tavro" --version) || fail "tavro --version failed"
[ "$answer" = "tavro $version" ] || fail "tavro --version said '$answer'"
usage=$("$usr/bin/kivex" --help) || fail "kivex --help failed"
[[ $usage == *zipfile* ]] || fail "kivex --help printed no usage: $usage"

entry=$usr/share/applications/tavro.desktop
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$entry" || fail "the desktop entry is not valid"
fi
grep -qx 'Exec=tavro %F' "$entry" || fail "the desktop entry does not hand tavro its files"
# The desktop offers tavro for the packet types it opens, which the installed
# MIME file defines.
types=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' ' ')
[ -n "$types" ] || fail "the desktop entry names no packet type"
for type in $types; do
  grep -q "<mime-type type=\"$type\">" "$usr/share/mime/packages/tavro.xml" ||
    fail "the desktop entry names $type, which the MIME file does not define"
done
for page in tavro kivex tavro-unzip; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$usr/share/man/man1/$page.1" 2>&1 > /dev/null)
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  head -1 "$usr/share/man/man1/$page.1" | grep -q "\"tavro $version\"" ||
    fail "$page.1 names another version than $version"
done
exit $status
