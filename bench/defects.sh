#!/bin/sh
# bench/defects.sh [BUILD_DIR] [RUNS]
#
# What a disk with many media defects costs: a 1024 x 16 disk, its table
# made (CLEARAST) and formatted, and the same disk given 100,000
# uncorrectable sectors in its description, from cylinder 1 on. Prints the
# write calls of the failure reports of an RDCHK ALL (by strace, when it is
# there: with the output in files, and on a terminal when script(1) is
# there too), then the start-up of a session that only selects the drive,
# RDCHK ALL and WRTCHK ALL, each in RUNS pairs (7 by default) of a session
# on the clean disk and one on the disk with defects: the medians of both
# and of the pairs' ratios.
set -eu
BUILD=$(cd "${1:-build}" && pwd)
RUNS=${2:-7}
RZ=$BUILD/rivuzaz
RZD=$BUILD/rivuzaz-disk
DEFECTS=100000
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

cat > RIVUZAZ.CNF <<'CNF'
BENCH 1024x16:1023:512:1023:15:0:4
3276:0:32
3276:0:32
3276:0:32
3276:0:32
-1:0:32
0
CNF

# Both disks made the same way, so that the page cache holds their data in
# the same state: the program's own writes.
SELECT='\n\n\n1\n\n\n'
for d in clean bad; do
  "$RZD" create $d.img --cylinders 1024 --heads 16 > /dev/null
  printf "${SELECT}CLEARAST\nFORMAT ALL\nYES\nEXIT\n" | "$RZ" --disk0 $d.img > /dev/null 2>&1
done

# The description: the clean one's fields, then the defects one a line,
# spread over the disk from cylinder 1 on (every sector whose number is 0
# to 8 modulo 25, the first DEFECTS of them). Cylinder 0 stays sound: it
# holds block 0 with the table and the alternate tracks, and a table that
# reads as not valid takes no entry.
python3 - "$DEFECTS" clean.img.json bad.img.json <<'PY'
import sys
n, src, dst = int(sys.argv[1]), sys.argv[2], sys.argv[3]
head = open(src).read()
head = head[:head.index('"defects"')]
lines = []
i = 16 * 17
while len(lines) < n:
    if i % 25 < 9:
        c, r = divmod(i, 16 * 17)
        h, s = divmod(r, 17)
        lines.append('    {"cylinder":%d,"head":%d,"sector":%d,"kind":"uncorrectable"}' % (c, h, s))
    i += 1
open(dst, "w").write(head + '"defects": [\n' + ",\n".join(lines) + "\n  ]\n}\n")
PY

# What a session changes (the table, the alternates in cylinder 0, the
# marks in the track file, the description) is put back before each, so
# that every run does the same work; the rest of the data stays as the
# last WRTCHK left it, the same bytes each time.
CYL0=$((16 * 17 * 512))
for d in clean bad; do
  head -c $CYL0 $d.img > $d.cyl0
  cp $d.img.json $d.json.keep
  cp $d.img.trk $d.trk.keep
done
restore() { # DISK
  dd if="$1.cyl0" of="$1.img" conv=notrunc status=none
  cp "$1.json.keep" "$1.img.json"
  cp "$1.trk.keep" "$1.img.trk"
}

now() { date +%s.%N; }
# Seconds of one session on DISK, its input INPUT.
session() { # DISK INPUT
  restore "$1"
  t0=$(now)
  printf "$2" | "$RZ" --disk0 "$1.img" > /dev/null 2>&1 || true
  t1=$(now)
  echo "$t1 - $t0" | bc
}
# RUNS pairs: the medians of clean, of defects and of the ratios.
pairs() { # LABEL INPUT
  i=0
  while [ $i -lt "$RUNS" ]; do
    echo "$(session clean "$2") $(session bad "$2")"
    i=$((i + 1))
  done | awk -v label="$1" '
    { c[NR] = $1; b[NR] = $2; r[NR] = $2 / $1 }
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    END { printf "%-12s %8.0f %8.0f %7.2f\n", label, median(c, NR) * 1000, median(b, NR) * 1000, median(r, NR) }'
}

# Write calls of an RDCHK ALL on the disk with defects, its output on
# WHERE (files, or a terminal), and with files its flushes (fsync,
# fdatasync and msync calls) and their time.
writes() { # WHERE
  restore bad
  run="strace -f -c -w -e trace=write,fsync,fdatasync,msync -o strace.out $RZ --disk0 bad.img"
  if [ "$1" = files ]; then
    printf "${SELECT}RDCHK ALL\nEXIT\n" | $run > rdchk.out 2> rdchk.err || true
  else
    printf "${SELECT}RDCHK ALL\nEXIT\n" > rdchk.in
    script -qec "$run < rdchk.in" /dev/null > rdchk.err 2>&1 || true
  fi
  calls=$(awk '$NF == "write" {print $4}' strace.out)
  reports=$(grep -c ' error.\{0,1\}$' rdchk.err || true)
  printf "RDCHK ALL, %d defects, output to %-10s %6d failure reports, %7d write calls, %.2f a report\n" \
    "$DEFECTS" "$1:" "$reports" "$calls" "$(echo "scale=4; $calls / $reports" | bc)"
  # The flushes of the table's save and marking at the end, in files only.
  if [ "$1" = files ]; then
    awk '$NF ~ /^(fsync|fdatasync|msync)$/ {n += $4; t += $2}
      END {printf "  and %d flushes (the save and marking of the new entries), %.0f ms\n", n, t * 1000}' strace.out
  fi
}

if command -v strace > /dev/null 2>&1; then
  writes files
  if command -v script > /dev/null 2>&1; then writes terminal; fi
fi
echo "Medians of $RUNS pairs, ms:"
printf "%-12s %8s %8s %7s\n" "" clean "$DEFECTS" ratio
pairs "start-up" "${SELECT}EXIT\n"
pairs "RDCHK ALL" "${SELECT}RDCHK ALL\nEXIT\n"
pairs "WRTCHK ALL" "${SELECT}WRTCHK ALL\nYES\nEXIT\n"
