#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a short bounded
# run of each fuzz target.
#
#   ./check.sh            everything
#   ./check.sh --quick    the normal build and its tests only
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

echo "== build and test" >&2
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
[ "${1:-}" = "--quick" ] && exit 0

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer" >&2
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRIVUZAZ_SANITIZE=ON -DRIVUZAZ_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

fuzzers=()
for f in */*_fuzz.cpp; do [ -e "$f" ] && fuzzers+=("$(basename "$f" .cpp)"); done
if [ ${#fuzzers[@]} -gt 0 ]; then
  echo "== fuzz: ${fuzzers[*]}" >&2
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DRIVUZAZ_FUZZ=ON -DRIVUZAZ_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs" --target "${fuzzers[@]}"
  for name in "${fuzzers[@]}"; do
    seeds=$(ls -d fuzz/"$name" 2>/dev/null || true)
    corpus=$(mktemp -d)
    echo "-- $name" >&2
    # A slow input counts as a finding: -timeout is per input.
    ./build-fuzz/"$name" -max_total_time="${FUZZ_SECONDS:-20}" -timeout=10 -print_final_stats=0 \
      -rss_limit_mb=2048 -artifact_prefix="build-fuzz/$name-" "$corpus" $seeds 2>"build-fuzz/$name.log" ||
      { tail -50 "build-fuzz/$name.log" >&2; rm -rf "$corpus"; exit 1; }
    rm -rf "$corpus"
  done
fi
echo "check: all passed" >&2
