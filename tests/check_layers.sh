#!/usr/bin/env bash
# Checks that the #include lines of the program's sources run one way: a
# layer includes only itself and the layers below it. The layers are the
# arguments, from the bottom up (CMakeLists.txt passes its list); tools/
# stands beside them and may use every layer under LAYER (default: the
# top one), and only the layers above LAYER may use tools/. Tests, fuzz
# targets, benchmarks and test support may include anything.
#
#   tests/check_layers.sh [--root DIR] [--tools-under LAYER] LAYER...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = "--root" ]; then root=$2; shift 2; fi
under=
if [ "${1:-}" = "--tools-under" ]; then under=$2; shift 2; fi
layers=("$@")
[ ${#layers[@]} -gt 0 ] || { echo "usage: $0 [--root DIR] LAYER..." >&2; exit 2; }

rank() { # the position of a folder in the order, or nothing
  local i
  for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && echo "$i" && return; done
  return 0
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
      if [ "$target" = tools ] && [ "$dir" != tools ]; then r=$tools_users; fi
      if [ -n "$r" ] && [ "$r" -gt "$may" ]; then
        echo "${f#"$root"/}: $line: $dir may not use $target" >&2
        bad=1
      fi
    done < <(grep -E '^#include "[a-z_]+/' "$f" || true)
  done
}

top=$(( ${#layers[@]} - 1 ))
tools_at=$top
if [ -n "$under" ]; then
  tools_at=$(rank "$under")
  [ -n "$tools_at" ] || { echo "$0: --tools-under $under: not a layer" >&2; exit 2; }
fi
tools_users=$(( tools_at + 1 )) # the rank a folder needs to include tools/
for i in "${!layers[@]}"; do check "${layers[$i]}" "$i"; done
check tools "$(( tools_at - 1 ))" # beside: everything under $under
[ "$bad" -eq 0 ] && echo "layers: ${layers[*]} (and tools beside): every include runs one way"
exit "$bad"
