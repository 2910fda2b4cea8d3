#!/usr/bin/env bash
# Checks tests/check_layers.sh itself on a copy of the sources: the copy
# as it is passes; an include of the emulator planted in any layer below
# the emulator's users fails, as does one of the next layer up planted in
# each layer, and one of the layer just past what emu/ and tools/ stand
# over planted in them (an include of the layer they stand over passes).
# The arguments are check_layers.sh's, as CMakeLists.txt passes them.
#
#   tests/check_layers_test.sh --tools OVER USERS --emu OVER USERS LAYER...
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
args=("$@")
emu_over= emu_users= tools_over=
while [ $# -gt 0 ]; do
  case "$1" in
    --tools) tools_over=$2; shift 3 ;;
    --emu) emu_over=$2 emu_users=$3; shift 3 ;;
    *) break ;;
  esac
done
layers=("$@")
[ -n "$emu_users" ] || { echo "$0: no --emu OVER USERS" >&2; exit 2; }
[ -n "$tools_over" ] || { echo "$0: no --tools OVER USERS" >&2; exit 2; }
above() { # the layer just above a layer
  local i
  for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && echo "${layers[$((i + 1))]}" && return; done
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for dir in "${layers[@]}" tools emu; do
  mkdir -p "$tmp/$dir"
  cp "$src/$dir"/*.h "$src/$dir"/*.cpp "$tmp/$dir"/ 2>/dev/null || true
done

fails=0
expect() { # pass|fail, what
  local want=$1 what=$2 got=pass
  "$src/tests/check_layers.sh" --root "$tmp" "${args[@]}" >"$tmp/out" 2>&1 || got=fail
  if [ "$got" != "$want" ]; then
    echo "FAILED: $what: the check should $want" >&2
    sed 's/^/  /' "$tmp/out" >&2
    fails=1
  fi
}
plant() { # folder, line: a new source file in the copy holding that include
  printf '#pragma once\n%s\n' "$2" >"$tmp/$1/planted.h"
}
# A header of a folder of the copy, to plant an include of.
header() { (cd "$tmp" && ls "$1"/*.h | head -1); }
# The include in a folder passes (pass) or fails naming it (fail).
planted() { # pass|fail, folder, included folder
  local want=$1 dir=$2 line="#include \"$(header "$3")\""
  plant "$dir" "$line"
  expect "$want" "$dir/ including $3/"
  if [ "$want" = fail ] && ! grep -qF "$dir/planted.h: $line: $dir may not use $3" "$tmp/out"; then
    echo "FAILED: $dir/ including $3/: not named in:" >&2
    cat "$tmp/out" >&2
    fails=1
  fi
  rm "$tmp/$dir/planted.h"
}

expect pass "the sources as they are"
for layer in "${layers[@]}"; do
  [ "$layer" = "$emu_users" ] && break
  plant "$layer" '#include "emu/machine.h"'
  expect fail "$layer/ including emu/"
  grep -q "$layer/planted.h: #include \"emu/machine.h\": $layer may not use emu" "$tmp/out" ||
    { echo "FAILED: $layer/ including emu/: not named in:" >&2; cat "$tmp/out" >&2; fails=1; }
  rm "$tmp/$layer/planted.h"
done
plant "$emu_users" '#include "emu/machine.h"'
expect pass "$emu_users/ including emu/"
rm "$tmp/$emu_users/planted.h"
plant tools '#include "emu/machine.h"'
expect pass "tools/ including emu/"
rm "$tmp/tools/planted.h"
plant emu '#include "shell/shell.h"'
expect fail "emu/ including shell/"
plant emu '#include "tools/disk_tool.h"'
expect fail "emu/ including tools/"
rm "$tmp/emu/planted.h"
# Each layer over the ones below it and not the next, and the two folders
# beside the layers over what they may use and not one layer more.
for ((i = 0; i + 1 < ${#layers[@]}; i++)); do planted fail "${layers[$i]}" "${layers[$((i + 1))]}"; done
planted pass emu "$emu_over"
planted fail emu "$(above "$emu_over")"
planted pass tools "$tools_over"
planted fail tools "$(above "$tools_over")"
planted fail "$(above "$tools_over")" tools
expect pass "the copy again with nothing planted"
[ "$fails" -eq 0 ] && echo "check_layers.sh: an include of emu/ below $emu_users fails, the sources pass"
exit "$fails"
