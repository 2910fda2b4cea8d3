#!/usr/bin/env bash
# The installed programs and the Debian package, checked from outside:
#
#   install_test.sh prefix|manual|source|package BUILD_DIR SOURCE_DIR VERSION
#
# prefix: cmake --install into a temporary prefix gives exactly the
# expected files, and the installed programs run there (and after the
# whole tree is moved) with the installed sample given by its path.
# manual: the installed manual pages render without a warning, name every
# option and command of the programs' usage, and list the image's files.
# source: the manual pages in the source tree render without a warning as
# they are, with no word left to fill, and name the project's version.
# package: cpack -G DEB makes a package with the right control fields and
# files, and lintian (when installed) finds no error in it.
# No pipefail: a check whose `grep -q` stops reading early would fail
# when the program before it is ended by SIGPIPE.
set -eu
what=$1 build=$(cd "$2" && pwd) source=$(cd "$3" && pwd) version=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Every file an install holds, relative to the prefix.
expected_files() {
  printf '%s\n' bin/rivuzaz bin/rivuzaz-disk \
    share/doc/rivuzaz/HACKING.md share/doc/rivuzaz/README.md share/doc/rivuzaz/changelog.gz share/doc/rivuzaz/copyright \
    share/doc/rivuzaz/doc/bad-map.png share/doc/rivuzaz/doc/guide.md share/doc/rivuzaz/doc/image-files.md \
    share/doc/rivuzaz/doc/reference.md share/doc/rivuzaz/doc/speed.md \
    share/man/man1/rivuzaz-disk.1.gz share/man/man1/rivuzaz.1.gz \
    share/rivuzaz/RIVUZAZ.CNF
}

install_to() {
  cmake --install "$build" --prefix "$1" >/dev/null
}

# Prepares a two-unit disk in a folder with no RIVUZAZ.CNF, answering the
# file question with the sample's path, and checks what reached the disk.
scripted_session() {
  local bin=$1 sample=$2 dir=$tmp/session
  rm -rf "$dir" && mkdir "$dir" && cd "$dir"
  "$bin/rivuzaz-disk" create disk.img --cylinders 306 --heads 4 >/dev/null
  printf '%s\n' '' '' "$sample" 5 '' '' clearast 'format all' yes 'init all' yes DATA BACKUP exit |
    "$bin/rivuzaz" --disk0 disk.img >session.out 2>session.err ||
    fail "the session ended with status $?: $(cat session.err)"
  grep -q "10MB 306x4 2LU" session.out || fail "the menu did not list the sample's types"
  "$bin/rivuzaz-disk" show disk.img >show.out
  grep -q "logical unit 1: from cylinder 153 head 0, 612 tracks" show.out || fail "block 0 lacks unit 1: $(cat show.out)"
  if command -v mdir >/dev/null; then
    mdir -i disk.img@@17408 :: | grep -q "Volume in drive : is DATA" || fail "unit 0 is not the volume DATA"
  fi
  cd "$tmp"
}

check_prefix() {
  local p=$tmp/prefix
  install_to "$p"
  diff <(expected_files) <(cd "$p" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) ||
    fail "the installed files differ from the expected list"
  cmp -s "$p/share/rivuzaz/RIVUZAZ.CNF" "$source/RIVUZAZ.CNF" || fail "the installed sample is not RIVUZAZ.CNF"
  cmp -s "$p/share/doc/rivuzaz/README.md" "$source/README.md" || fail "the installed guide is not README.md"
  for f in HACKING.md doc/guide.md doc/reference.md doc/image-files.md doc/speed.md doc/bad-map.png; do
    cmp -s "$p/share/doc/rivuzaz/$f" "$source/$f" || fail "the installed $f is not the source's"
  done
  for prog in rivuzaz rivuzaz-disk; do
    [ "$("$p/bin/$prog" --version)" = "$prog $version" ] || fail "$prog --version is not $version"
    "$p/bin/$prog" --help | grep -q "^usage: $prog" || fail "$prog --help shows no usage"
  done
  "$p/bin/rivuzaz" --help | grep -qF "The sample configuration is $p/share/rivuzaz/RIVUZAZ.CNF." ||
    fail "rivuzaz --help does not name the installed sample"
  "$build/rivuzaz" --help | grep -qF "PREFIX/share/rivuzaz/RIVUZAZ.CNF" ||
    fail "rivuzaz --help in the build folder does not say where an install puts the sample"
  scripted_session "$p/bin" "$p/share/rivuzaz/RIVUZAZ.CNF"
  # The tree moved whole still finds its sample.
  mv "$p" "$tmp/moved"
  "$tmp/moved/bin/rivuzaz" --help | grep -qF "$tmp/moved/share/rivuzaz/RIVUZAZ.CNF" ||
    fail "a moved install does not name its own sample"
}

# The options of a program's usage lines, and the image tool's commands.
usage_options() {
  "$1" --help | sed -n '/^usage:/,/^$/p' | grep -oE -- '(^|[][ |])--?[a-zA-Z][a-zA-Z0-9-]*' |
    sed -E 's/^[][ |]//' | LC_ALL=C sort -u
}
usage_commands() {
  "$1" --help | sed -n -E 's/^(usage:)? +rivuzaz-disk ([a-z]+).*/\2/p' | LC_ALL=C sort -u
}
# The dialogue's commands, from the help text the program shows.
dialogue_commands() {
  local dir=$tmp/help
  mkdir -p "$dir" && cd "$dir"
  "$1/rivuzaz-disk" create h.img --cylinders 615 --heads 4 >/dev/null
  printf '%s\n' '' '' "$2" 1 '' '' exit | "$1/rivuzaz" --disk0 h.img 2>/dev/null |
    sed -n '/^Commands:/,/^EXIT/p' | sed -n -E 's/^([A-Z]+)[[:space:]].*/\1/p'
  cd "$tmp"
}

# The tags of a page's entries (the line after each .TP) in one section,
# with the fonts and escapes taken out, and whether one of them holds a word.
tags() {
  zcat "$1" | awk -v want="$2" '/^\.SH/ { sec = substr($0, 5); gsub(/"/, "", sec) }
    prev == ".TP" && sec == want { print } { prev = $0 }' |
    sed -E 's/\\-/-/g; s/\\f[BIRP]//g; s/\\%//g; s/^\.[A-Z]+ //; s/"//g'
}
has_tag() { grep -qiE "(^|[ ,|])$2([ ,|]|\$)" <<<"$1"; }

check_manual() {
  local p=$tmp/prefix
  install_to "$p"
  for prog in rivuzaz rivuzaz-disk; do
    local page=$p/share/man/man1/$prog.1.gz text groff_out
    text=$(MANWIDTH=80 man -l "$page" 2>&1)
    if grep -qi warning <<<"$text"; then fail "man -l $prog.1: $(grep -i warning <<<"$text")"; fi
    groff_out=$(zcat "$page" | groff -ww -z -man 2>&1)
    [ -z "$groff_out" ] || fail "groff -ww $prog.1: $groff_out"
    if zcat "$page" | grep -qE '@[A-Z]+@'; then fail "$prog.1 has a word left unfilled"; fi
    local options
    options=$(tags "$page" OPTIONS)
    while read -r o; do
      has_tag "$options" "$o" || fail "$prog.1 describes no option $o of the usage"
    done < <(usage_options "$p/bin/$prog")
    tags "$page" FILES | grep -q "IMAGE.keep" || fail "$prog.1 lists no IMAGE.keep among its files"
    for s in NAME SYNOPSIS DESCRIPTION COMMANDS "EXIT STATUS" FILES EXAMPLES; do
      grep -qx "$s" <<<"$text" || fail "$prog.1 has no section $s"
    done
  done
  local page=$p/share/man/man1/rivuzaz-disk.1.gz cmds n=0
  cmds=$(tags "$page" COMMANDS)
  while read -r c; do
    has_tag "$cmds" "$c" || fail "rivuzaz-disk.1 describes no command $c of the usage"
  done < <(usage_commands "$p/bin/rivuzaz-disk")
  page=$p/share/man/man1/rivuzaz.1.gz
  cmds=$(tags "$page" COMMANDS)
  while read -r c; do
    n=$((n + 1))
    has_tag "$cmds" "$c" || fail "rivuzaz.1 describes no command $c of the help text"
  done < <(dialogue_commands "$p/bin" "$p/share/rivuzaz/RIVUZAZ.CNF")
  [ "$n" -eq 13 ] || fail "the help text gave $n commands, not 13"
  MANWIDTH=250 man -l "$page" 2>/dev/null | grep -qF "$p/share/rivuzaz/RIVUZAZ.CNF" ||
    fail "rivuzaz.1 does not name the installed sample"
}

check_package() {
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >/dev/null
  local deb
  deb=$(ls "$tmp"/pkg/*.deb)
  [ "$(basename "$deb")" = "rivuzaz_${version}_$(dpkg --print-architecture).deb" ] || fail "package file $deb"
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = rivuzaz ] || fail "Package: $(field Package)"
  [ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
  [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
  field Maintainer | grep -qE '^[^<]+ <[^@> ]+@[^> ]+>$' || fail "Maintainer: $(field Maintainer)"
  [ -n "$(field Description)" ] || fail "no Description"
  dpkg-deb -I "$deb" | grep -q '^  \.$' || fail "the long description has no paragraphs"
  # From dpkg-shlibdeps: the libraries the programs link, with versions.
  for lib in libc6 libstdc++6 zlib1g libuuid1; do
    field Depends | grep -qE "(^|, )${lib//+/\\+} \(>= [^)]+\)" || fail "Depends lacks $lib: $(field Depends)"
  done
  diff <(expected_files | sed 's|^|./usr/|') \
    <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | LC_ALL=C sort) || fail "the package's files differ"
  if dpkg-deb -c "$deb" | awk '{print $2}' | grep -qv '^root/root$'; then fail "files not owned by root"; fi
  mkdir "$tmp/unpacked" && dpkg-deb -x "$deb" "$tmp/unpacked"
  for prog in rivuzaz rivuzaz-disk; do
    file "$tmp/unpacked/usr/bin/$prog" | grep -q ', stripped' || fail "$prog is not stripped"
  done
  zcat "$tmp/unpacked/usr/share/man/man1/rivuzaz.1.gz" | grep -qF /usr/share/rivuzaz/RIVUZAZ.CNF ||
    fail "the package's rivuzaz.1 does not name /usr/share/rivuzaz/RIVUZAZ.CNF"
  if command -v lintian >/dev/null; then
    local report
    report=$(lintian "$deb" 2>&1 | grep -v '^running with root privileges' || true)
    [ -z "$report" ] || echo "$report"
    if grep -q '^E:' <<<"$report"; then fail "lintian found errors"; fi
  else
    echo "lintian is not installed: not run"
  fi
  return 0
}

check_source_manual() {
  local page text groff_out
  for page in "$source"/man/*.1; do
    text=$(MANWIDTH=80 man -l "$page" 2>&1)
    if grep -qi warning <<<"$text"; then fail "man -l ${page#"$source"/}: $(grep -i warning <<<"$text")"; fi
    groff_out=$(groff -ww -z -man "$page" 2>&1)
    [ -z "$groff_out" ] || fail "groff -ww ${page#"$source"/}: $groff_out"
    if grep -qE '@[A-Z]+@' "$page"; then fail "${page#"$source"/} has a word to fill: $(grep -E '@[A-Z]+@' "$page")"; fi
    grep -qE "^\.TH .*\"rivuzaz $version\"" "$page" || fail "${page#"$source"/} does not name version $version"
  done
}

case $what in
  prefix) check_prefix ;;
  manual) check_manual ;;
  source) check_source_manual ;;
  package) check_package ;;
  *) fail "unknown check $what" ;;
esac
