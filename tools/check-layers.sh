#!/usr/bin/env bash
# Checks that the includes of the reader keep its layers:
#  - a core file (anything not in a windows/ folder, widgets/ or app/)
#    includes neither a Qt header nor a window header;
#  - no include runs up the order of the subsystems
#      platform < files < settings < addressbook < shell < unpack < compose
#      < packing < browse < reading < search < workspace < app
#    where widgets/ sits above shell's core and below every windows/ folder,
#    and resources/ serves the windows of shell and of the subsystems above.
#  - no circle runs between the core's modules (a header with its source
#    file), so that each can be read, tested and moved with what it
#    includes alone.
# Prints each offending include and fails; an include in the exception list
# below passes, and an exception that no longer matches an include fails too,
# so the list only shrinks.
# Usage: check-layers.sh [SOURCE_DIR]   (default: the checkout holding this script)
set -euo pipefail

root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"

# Includes allowed against the order, as "including file -> included header",
# each with the reason it must stay; an entry goes with the include it names.
exceptions=()
# Circles allowed among core modules, each as its modules in sorted order,
# with the reason it must stay; an entry goes with its circle.
circleExceptions=(
  # Reading a QWKE kludge line asks the message fields whether it stands for
  # the header's field, and the fields resolve from the kludge lines.
  "reader/files/kludge_lines reader/files/message_fields"
  # Staging unpacks a request ahead, and the request takes what was staged.
  "reader/unpack/packet_staging reader/unpack/unpack_request"
)

order=(platform files settings addressbook shell unpack compose packing browse reading search workspace app)
declare -A rank
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done

# The layer of a file under reader/ into layerSubsystem and layerKind, the
# kind one of core, windows, widgets, resources.
layer_of() {
  local path=${1#reader/}
  layerSubsystem=${path%%/*}
  case $layerSubsystem in
    widgets) layerSubsystem=shell layerKind=widgets ;;
    resources) layerSubsystem=shell layerKind=resources ;;
    app) layerKind=windows ;;
    *) if [[ $path == */windows/* ]]; then layerKind=windows; else layerKind=core; fi ;;
  esac
}

# Why `from` may not include `to`, into reason; empty when it may.
offence() {
  local from=$1 to=$2 fromSubsystem fromKind toSubsystem toKind
  reason=
  layer_of "$from"
  fromSubsystem=$layerSubsystem fromKind=$layerKind
  layer_of "$to"
  toSubsystem=$layerSubsystem toKind=$layerKind
  if [[ -z ${rank[$fromSubsystem]+x} ]]; then reason="$from is in no known subsystem"; return; fi
  if [[ -z ${rank[$toSubsystem]+x} ]]; then reason="$to is in no known subsystem"; return; fi
  case $fromKind in
    core | resources)
      if [[ $toKind == windows || $toKind == widgets ]]; then
        reason="a core file includes a window header"
        return
      fi
      ;;
    widgets)
      if [[ $toKind == windows ]]; then
        reason="a shared widget includes a window header"
        return
      fi
      ;;
  esac
  if [[ $toKind == resources && $fromKind != resources ]]; then
    if [[ $fromKind != windows ]] || ((rank[$fromSubsystem] < rank[shell])); then
      reason="resources serve the windows of shell and of the subsystems above it"
    fi
    return
  fi
  # Any window may use the shared widgets, whatever its subsystem's place.
  if [[ $toKind == widgets && $fromKind == windows ]]; then return; fi
  if ((rank[$toSubsystem] > rank[$fromSubsystem])); then
    local fromName=$fromSubsystem
    [[ $fromKind == widgets ]] && fromName=widgets
    reason="$fromName includes $toSubsystem, which is above it"
  fi
}

declare -A excepted used
for entry in "${exceptions[@]}"; do excepted[$entry]=1; done

include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"]'
failures=0
# "including module included module" for every include between core modules.
moduleEdges=()
while IFS= read -r file; do
  layer_of "$file"
  kind=$layerKind
  number=0
  while IFS= read -r line || [[ -n $line ]]; do
    number=$((number + 1))
    [[ $line =~ $include_line ]] || continue
    header=${BASH_REMATCH[2]}
    reason=
    if [[ ${BASH_REMATCH[1]} == '<' ]]; then
      if [[ ($kind == core || $kind == resources) && $header =~ ^Q ]]; then
        reason="a core file includes a Qt header"
      fi
    elif [[ $header == reader/* ]]; then
      offence "$file" "$header"
      layer_of "$header"
      if [[ $kind == core && $layerKind == core && ${file%.*} != "${header%.*}" ]]; then
        moduleEdges+=("${file%.*} ${header%.*}")
      fi
    fi
    [[ -n $reason ]] || continue
    entry="$file -> $header"
    if [[ -n ${excepted[$entry]+x} ]]; then
      used[$entry]=1
      continue
    fi
    echo "$file:$number: includes $header: $reason"
    failures=$((failures + 1))
  done <"$file"
done < <(find reader -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

# tsort names the modules of each circle it meets.
declare -A circleExcepted circleUsed
for entry in "${circleExceptions[@]}"; do circleExcepted[$entry]=1; done
report_circle() {
  local members
  members=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
  members=${members% }
  if [[ -n ${circleExcepted[$members]+x} ]]; then
    circleUsed[$members]=1
    return
  fi
  echo "modules include each other in a circle: $members"
  failures=$((failures + 1))
}
circle=()
while IFS= read -r line; do
  if [[ $line == *"input contains a loop"* ]]; then
    ((${#circle[@]} > 0)) && report_circle "${circle[@]}"
    circle=()
  else
    circle+=("${line#tsort: }")
  fi
done < <(printf '%s\n' "${moduleEdges[@]}" | tsort 2>&1 >/dev/null)
((${#circle[@]} > 0)) && report_circle "${circle[@]}"
for entry in "${circleExceptions[@]}"; do
  if [[ -z ${circleUsed[$entry]+x} ]]; then
    echo "circle exception no longer needed, remove it from ${BASH_SOURCE[0]##*/}: $entry"
    failures=$((failures + 1))
  fi
done

for entry in "${exceptions[@]}"; do
  if [[ -z ${used[$entry]+x} ]]; then
    echo "exception no longer needed, remove it from ${BASH_SOURCE[0]##*/}: $entry"
    failures=$((failures + 1))
  fi
done

if ((failures > 0)); then
  echo "$failures layer violation(s)"
  exit 1
fi
echo "layers kept"
