#!/usr/bin/env bash
# Static analysis of the toolkit (the core and its three back-ends), the tools, the
# program (entry/, mainwindow/) and the replay's program on the real systems
# (tests/programs/replay/): clang-tidy with the checks of the repository's .clang-tidy,
# and cppcheck. Any finding fails the run. A finding is fixed, or marked on its line with
# NOLINT(check) (cppcheck: cppcheck-suppress) and the reason in the same comment.
#
# The files and their flags come from the compile_commands.json of three builds, filtered
# to the folders above: the native preset's (configured and built by test.sh before this
# runs: the core, the headless back-end, the tools, the program), and two that are only
# configured here: the GTK back-end's, and the Win32 back-end's through the mingw-w64
# toolchain, which clang reads with --target=x86_64-w64-mingw32 over mingw's headers and
# GCC's libstdc++ for that target.
#
# clang-tidy skips a file whose translation unit (the file with everything it includes, its
# flags and the checks) it found clean before: scripts/clang_tidy_cached.py says where that
# is kept, and HB_TIDY_CACHE=0 analyses every file again.
#
# Usage: scripts/analyse.sh [native build folder, default build/native]
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:-build/native}
out=build/analysis
jobs=$(nproc)
sources='/(toolkit|tools|entry|mainwindow|tests/programs/replay)/'
mingw_cxx=/usr/lib/gcc/x86_64-w64-mingw32/12-win32/include/c++

if [ ! -f "$native/compile_commands.json" ]; then
  echo "$native/compile_commands.json is missing: configure the native preset first" >&2
  exit 1
fi

# Writes $out/NAME/compile_commands.json: the entries of DATABASE whose file is one of ours
# and matches PATTERN.
select_sources() {
  local name=$1 database=$2 pattern=$3
  mkdir -p "$out/$name"
  /usr/bin/python3 - "$database" "$out/$name/compile_commands.json" "$sources" "$pattern" <<'EOF'
import json, re, sys
database, output, ours, pattern = sys.argv[1:]
entries = {}
for e in json.load(open(database)):
    # A file built into several programs (entry/main.cpp) is analysed once.
    if re.search(ours, e["file"]) and re.search(pattern, e["file"]):
        entries.setdefault(e["file"], e)
entries = list(entries.values())
if not entries:
    sys.exit(f"{database}: no file matches {pattern}")
json.dump(entries, open(output, "w"), indent=1)
EOF
}

configure() {
  local name=$1
  shift
  cmake -S . -B "$out/$name-build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_BUILD_TYPE=Release "$@" \
    >"$out/$name-configure.log" 2>&1 || {
    cat "$out/$name-configure.log" >&2
    return 1
  }
}

mkdir -p "$out"
select_sources native "$native/compile_commands.json" '.'
configure gtk -DHB_GTK=ON
select_sources gtk "$out/gtk-build/compile_commands.json" '/toolkit/gtk/|/entry/main\.cpp$|/tests/programs/replay/'
configure win32 --toolchain cmake/mingw-w64-x86_64.cmake
select_sources win32 "$out/win32-build/compile_commands.json" '/toolkit/win32/|/entry/main\.cpp$|/tests/programs/replay/'

status=0
tidy() {
  local name=$1
  shift
  echo "clang-tidy: $name"
  /usr/bin/python3 scripts/clang_tidy_cached.py "$out/$name" "$jobs" "$@" >"$out/$name-clang-tidy.log" 2>&1 || {
    sed 's/\x1b\[[0-9;]*m//g' "$out/$name-clang-tidy.log" |
      grep -v -e '^clang-tidy-14 ' -e 'warnings generated\.$' -e '^Suppressed ' -e '^Use -header-filter' >&2
    status=1
  }
}
tidy native
tidy gtk
tidy win32 -extra-arg-before=--target=x86_64-w64-mingw32 -extra-arg=-nostdinc++ \
  -extra-arg=-isystem$mingw_cxx -extra-arg=-isystem$mingw_cxx/x86_64-w64-mingw32 \
  -extra-arg=-isystem$mingw_cxx/backward

cppcheck_project() {
  local name=$1
  shift
  echo "cppcheck: $name"
  cppcheck --project="$out/$name/compile_commands.json" --enable=warning,performance,portability \
    --inline-suppr --error-exitcode=1 --quiet -j "$jobs" "$@" || status=1
}
cppcheck_project native
cppcheck_project gtk --library=gtk
cppcheck_project win32 --library=windows --platform=win64

if [ "$status" -ne 0 ]; then
  echo "static analysis found the defects above" >&2
fi
exit "$status"
