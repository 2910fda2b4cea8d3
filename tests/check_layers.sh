#!/usr/bin/env bash
# Checks that the #include lines of the program's sources run one way: a
# layer includes only itself and the layers below it. The layers are the
# arguments, from the bottom up (CMakeLists.txt passes its list). Two
# folders stand beside them, each over some layers and used by others:
# the image tool, tools/, may use the layers up to OVER and emu/ (default:
# every layer under the top one), and only USERS and the layers above it
# may use tools/; the emulated machine, emu/, may use the layers up to
# its OVER, and only its USERS and the layers above it, and tools/, may
# use it. Tests, fuzz targets, benchmarks and test support may include
# anything.
#
#   tests/check_layers.sh [--root DIR] [--tools OVER USERS] [--emu OVER USERS] LAYER...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tools_over= tools_users= emu_over= emu_users=
while [ $# -gt 0 ]; do
  case "$1" in
    --root) root=$2; shift 2 ;;
    --tools) tools_over=$2 tools_users=$3; shift 3 ;;
    --emu) emu_over=$2 emu_users=$3; shift 3 ;;
    *) break ;;
  esac
done
layers=("$@")
[ ${#layers[@]} -gt 0 ] || { echo "usage: $0 [--root DIR] [--tools OVER USERS] [--emu OVER USERS] LAYER..." >&2; exit 2; }

rank() { # the position of a folder in the order, or nothing
  local i
  for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && echo "$i" && return; done
  return 0
}
layer_rank() { # the same, and the end for a name that is not a layer
  local r
  r=$(rank "$1")
  [ -n "$r" ] || { echo "$0: $2 $1: not a layer" >&2; exit 2; }
  echo "$r"
}

bad=0
check() { # folder, highest rank it may include
  local dir=$1 may=$2 f line target r
  for f in "$root/$dir"/*.cpp "$root/$dir"/*.h; do
    [ -e "$f" ] || continue
    case "$f" in *_test.cpp | *_fuzz.cpp | *_bench.cpp) continue ;; esac
    while IFS= read -r line; do
      target=${line#*\"}
      target=${target%%/*}
      r=$(rank "$target")
      if [ "$target" = tools ] && [ "$dir" != tools ]; then r=$tools_users_at; fi
      if [ "$target" = emu ] && [ -n "$emu_over" ] && [ "$dir" != emu ] && [ "$dir" != tools ]; then r=$emu_users_at; fi
      if [ -n "$r" ] && [ "$r" -gt "$may" ]; then
        echo "${f#"$root"/}: $line: $dir may not use $target" >&2
        bad=1
      fi
    done < <(grep -E '^#include "[a-z_]+/' "$f" || true)
  done
}

top=$(( ${#layers[@]} - 1 ))
tools_over_at=$(( top - 1 ))
tools_users_at=$(( top + 1 )) # the rank a folder needs to include tools/
if [ -n "$tools_over" ]; then
  tools_over_at=$(layer_rank "$tools_over" --tools)
  tools_users_at=$(layer_rank "$tools_users" --tools)
fi
if [ -n "$emu_over" ]; then
  emu_over_at=$(layer_rank "$emu_over" --emu)
  emu_users_at=$(layer_rank "$emu_users" --emu)
fi
for i in "${!layers[@]}"; do check "${layers[$i]}" "$i"; done
check tools "$tools_over_at" # beside: the layers up to $tools_over
beside="tools"
if [ -n "$emu_over" ]; then
  check emu "$emu_over_at" # beside: the layers up to $emu_over
  beside="tools and emu"
fi
[ "$bad" -eq 0 ] && echo "layers: ${layers[*]} (and $beside beside): every include runs one way"
exit "$bad"
