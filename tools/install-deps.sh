#!/usr/bin/env bash
# Installs the Debian packages tavro needs to build, test and run, when missing;
# jlha-utils and arc let the tests pack Lzh and Arc replies; libqt6svg6 draws the
# program's SVG icon; libsqlite3-dev keeps the search index; tavro-unzip inflates
# with libdeflate and zlib; libdeflate-tools and xvfb serve the unpacking
# benchmark and tools/first-message-time.sh; clang (with its sanitizer and libFuzzer runtimes) is
# the second compiler of the tests, clang-tidy and clang-format check the code
# (tools/clang-tidy.sh, tools/check-format.sh); appstream, desktop-file-utils and
# shared-mime-info check the installed desktop files, dpkg-dev and file build
# the Debian package.
# Sourced by test.sh and run.sh.
tavro_install_deps() {
  local packages=(build-essential cmake pkg-config qt6-base-dev libpcre2-dev libxcb1-dev
                  libgtest-dev libgmock-dev libbenchmark-dev libqt6svg6 libsqlite3-dev
                  libdeflate-dev zlib1g-dev libdeflate-tools xvfb unzip zip jlha-utils arc clang libclang-rt-dev
                  clang-tidy clang-format
                  appstream desktop-file-utils shared-mime-info dpkg-dev file "$@")
  local missing=()
  local p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
