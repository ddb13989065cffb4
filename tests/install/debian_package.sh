#!/usr/bin/env bash
# debian_package.sh BUILD VERSION WORK INSTALLED_FILES: cpack builds the
# Debian package of BUILD in WORK; its control fields name the libraries the
# binaries link and the programs tavro runs; dpkg installs it into an empty
# root below WORK, where INSTALLED_FILES checks what it put there.
set -euo pipefail
build=$1
version=$2
work=$3
installed_files=$4
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" > "$work/cpack.log" ||
  { cat "$work/cpack.log" >&2; exit 1; }
debs=("$work"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "no package: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tavro ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
depends=", $(field Depends),"
# From the binaries: the C library, the C++ library, Qt's widgets, PCRE2.
for library in libc6 libstdc++6 libqt6widgets6 libpcre2-8-0; do
  [[ $depends == *", $library "* || $depends == *", $library,"* ]] || fail "Depends lacks $library: $depends"
done
for program in unzip zip; do
  [[ $depends == *", $program,"* ]] || fail "Depends lacks $program: $depends"
done
[[ "$(field Recommends)" == *editor* && "$(field Recommends)" == *x-terminal-emulator* ]] ||
  fail "Recommends: $(field Recommends)"
[[ "$(field Suggests)" == *jlha-utils* && "$(field Suggests)" == *arc* ]] || fail "Suggests: $(field Suggests)"

# An empty system of its own: dpkg's database and nothing else.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless \
     --log=/dev/null --instdir="$root" --admindir="$root/var/lib/dpkg" -i "$deb" > "$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; exit 1; }
dpkg --admindir="$root/var/lib/dpkg" -s tavro | grep -q '^Status: install ok installed' ||
  fail "dpkg does not list tavro as installed"
rm -rf "$root/var"
bash "$installed_files" "$root" "$version" || status=1
exit $status
