#!/usr/bin/env bash
# tools/check-layers.sh on small trees: which include circles it refuses.
# (The circles the script excepts are not in these trees, so it also says
# their exceptions are unused; only what it says about circles counts here.)
# Usage: check_layers_test.sh CHECK_LAYERS_SCRIPT
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# case <name> <the circle the check must name, or "none"> <file:include>...
case_of() {
  local name=$1 wanted=$2
  shift 2
  local tree=$work/$name
  mkdir -p "$tree"
  for pair in "$@"; do
    local file=${pair%%:*} include=${pair#*:}
    mkdir -p "$tree/$(dirname "$file")"
    [[ -n $include ]] && echo "#include \"$include\"" >>"$tree/$file"
    touch "$tree/$file"
  done
  local output circles
  output=$(bash "$check" "$tree" 2>&1)
  circles=$(grep "in a circle: " <<<"$output" | sed 's/.*in a circle: //')
  if [[ ${circles:-none} != "$wanted" ]]; then
    echo "$name: expected the circle $wanted, the check said:"
    echo "$output"
    failures=$((failures + 1))
  fi
}

case_of two_core_modules "reader/files/a reader/files/b" \
  reader/files/a.h:reader/files/b.h reader/files/b.cpp:reader/files/a.h reader/files/b.h:
case_of three_core_modules "reader/reading/a reader/reading/b reader/reading/c" \
  reader/reading/a.h:reader/reading/b.h reader/reading/b.h:reader/reading/c.h \
  reader/reading/c.cpp:reader/reading/a.h
case_of header_and_its_source none \
  reader/files/a.h:reader/files/b.h reader/files/a.cpp:reader/files/a.h reader/files/b.h:
case_of windows_among_themselves none \
  reader/shell/windows/a.h:reader/shell/windows/b.h \
  reader/shell/windows/b.cpp:reader/shell/windows/a.h
case_of excepted_circle none \
  reader/files/kludge_lines.cpp:reader/files/message_fields.h \
  reader/files/message_fields.h:reader/files/kludge_lines.h

exit $((failures > 0))
