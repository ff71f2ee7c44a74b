#!/usr/bin/env bash
# Builds and runs the benchmarks, writes bench/results.md and prints it. Two halves:
#   Windows: 1. the native stored-description benchmark (bench/description_bench, Google
#               Benchmark);
#            2. hellobutton.exe against the plain Win32 reference under Wine: sizes, imports, and
#               start-up to input-idle and peak working set over interleaved starts
#               (bench/compare.py, which times each start with benchlauncher.exe from bench/launcher),
#               and in each start a click on the button to the message on screen, Return to the
#               message gone and a click on the close box to the process's end, with real X
#               input timed by bench/compare.py itself, which sees the X events.
#   Linux:   the GTK 3 hellobutton against the plain GTK reference (bench/gtk_reference): sizes,
#            what the executable consists of (from the link map a build with -DHB_LINK_MAP=ON
#            writes), start-up until the window is ready for input, peak resident memory, and
#            click to message drawn, Return to message gone and close request to process end
#            over interleaved starts (bench/compare_linux.py, which times each start with
#            bench/gtk_launcher); the same program built with -O2 and with -O3 takes part in
#            the same rounds, to compare build flags.
# Both halves start the programs on the test desktop (tests/e2e/desktop.py) in pairs whose
# order alternates, and share their medians and report (bench/driver.py); each rewrites only
# its own block of bench/results.md.
#
# Settings (environment):
#   HB_BENCH_ONLY           windows or linux: run that half alone (default: both)
#   HB_BENCH_WINDOWS_BUILD  Windows build directory   (default: the windows preset's, build/windows)
#   HB_BENCH_NATIVE_BUILD   native build directory    (default: the native preset's, build/native)
#   HB_BENCH_LINUX_BUILD    Linux build directory     (default: the linux preset's, build/linux)
#   HB_BENCH_WINEPREFIX     this benchmark's own Wine prefix (default: <windows build>/bench/wineprefix)
#   HB_BENCH_PAIRS          interleaved pairs of starts, at least 9 (default 31 under Wine and
#                           41 on Linux: a start takes a fraction of a second, and the machine's
#                           load swings its time by more than the programs differ)
#   HB_BENCH_WARMUP         warm-up starts of each program (default 2)
#   HB_BENCH_PPI            the Linux desktop's resolution (default 96)
#   HB_BENCH_PORTAL         the Linux desktop's settings portal: the colour scheme it answers
#                           (default, prefer-dark or prefer-light), or none for no session bus
#                           and no portal (default prefer-dark, where the program does the most)
#   HB_BENCH_RESULTS        the report (default bench/results.md)
# Each start is also clicked, dismissed and closed, with pauses of 100 ms between the steps: at
# a load average of about 6 the Windows half's starts took about three minutes (after its
# builds and, the first time, the Wine prefix), the Linux half's about four.
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WIN_BUILD=${HB_BENCH_WINDOWS_BUILD:-$REPO/build/windows}
NATIVE_BUILD=${HB_BENCH_NATIVE_BUILD:-$REPO/build/native}
LINUX_BUILD=${HB_BENCH_LINUX_BUILD:-$REPO/build/linux}
ONLY=${HB_BENCH_ONLY:-}
PPI=${HB_BENCH_PPI:-96}
PORTAL=${HB_BENCH_PORTAL:-prefer-dark}
PREFIX=${HB_BENCH_WINEPREFIX:-$WIN_BUILD/bench/wineprefix}
PAIRS=${HB_BENCH_PAIRS:-31}
LINUX_PAIRS=${HB_BENCH_PAIRS:-41}
WARMUP=${HB_BENCH_WARMUP:-2}
RESULTS=${HB_BENCH_RESULTS:-$REPO/bench/results.md}
PYTHON=/usr/bin/python3   # Debian's, which sees python3-pefile
JOBS=$(nproc)

say() { printf '[run_bench] %s\n' "$*" >&2; }
die() { printf '[run_bench] error: %s\n' "$*" >&2; exit 1; }

[[ -z "$ONLY" || "$ONLY" == windows || "$ONLY" == linux ]] || die "HB_BENCH_ONLY must be windows or linux, not '$ONLY'"
run_half() { [[ -z "$ONLY" || "$ONLY" == "$1" ]]; }

# The project's package list installs what is missing (as root).
if [[ -f "$REPO/scripts/packages.sh" ]]; then
  # shellcheck source=../scripts/packages.sh
  source "$REPO/scripts/packages.sh"
  packages=()
  if run_half windows; then packages+=("${HB_WINDOWS_BENCH_PACKAGES[@]}"); fi
  if run_half linux; then packages+=("${HB_LINUX_BENCH_PACKAGES[@]}"); fi
  hb_install_packages "${packages[@]}" >&2 || die "installing the packages the benchmark needs failed"
fi
if run_half windows; then
  for tool in cmake "$PYTHON" x86_64-w64-mingw32-strip Xvfb xdotool; do
    command -v "$tool" >/dev/null 2>&1 || die "$tool is missing (packages: ${HB_WINDOWS_BENCH_PACKAGES[*]:-see scripts/packages.sh})"
  done
  [[ -x /usr/lib/wine/wine64 ]] || die "/usr/lib/wine/wine64 is missing: install wine64"
fi
if run_half linux; then
  for tool in cmake "$PYTHON" c++ pkg-config glib-compile-resources strip Xvfb xsettingsd openbox; do
    command -v "$tool" >/dev/null 2>&1 || die "$tool is missing (packages: ${HB_LINUX_BENCH_PACKAGES[*]:-see scripts/packages.sh})"
  done
fi
[[ "$PAIRS" =~ ^[0-9]+$ && "$PAIRS" -ge 9 && "$LINUX_PAIRS" -ge 9 ]] || die "HB_BENCH_PAIRS must be a whole number of at least 9, not '$PAIRS'"
[[ "$WARMUP" =~ ^[0-9]+$ ]] || die "HB_BENCH_WARMUP must be a whole number, not '$WARMUP'"
[[ "$PPI" =~ ^[0-9]+$ && "$PPI" -ge 48 ]] || die "HB_BENCH_PPI must be a whole number of at least 48, not '$PPI'"

WORK=$(mktemp -d /tmp/hb-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT

# Builds targets of a configured build, showing the build's output only when it fails.
build() {
  local dir=$1
  shift
  cmake --build "$dir" -j "$JOBS" --target "$@" >"$WORK/build.log" 2>&1 \
    || { cat "$WORK/build.log" >&2; die "building $* in $dir failed"; }
}

cd "$REPO"

windows_half() {
  say "native build in $NATIVE_BUILD"
  cmake --preset native -B "$NATIVE_BUILD" >"$WORK/configure-native.log" 2>&1 \
    || { cat "$WORK/configure-native.log" >&2; die "configuring the native build failed"; }
  build "$NATIVE_BUILD" description_bench

  say "Windows build in $WIN_BUILD"
  cmake --preset windows -B "$WIN_BUILD" >"$WORK/configure-windows.log" 2>&1 \
    || { cat "$WORK/configure-windows.log" >&2; die "configuring the Windows build failed"; }
  build "$WIN_BUILD" hellobutton reference e2eprobe benchlauncher

  say "stored-description benchmark"
  # Three repetitions, reported as medians; the console table goes to stderr as it runs.
  "$NATIVE_BUILD/bench/description_bench" --benchmark_min_time=0.1 --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$WORK/description.json" --benchmark_out_format=json >&2 \
    || die "description_bench failed"

  say "hellobutton.exe against reference.exe under Wine ($PAIRS pairs after $WARMUP warm-up starts each)"
  "$PYTHON" "$REPO/bench/compare.py" \
    --hellobutton "$WIN_BUILD/hellobutton.exe" \
    --reference "$WIN_BUILD/bench/reference/reference.exe" \
    --launcher "$WIN_BUILD/bench/launcher/benchlauncher.exe" \
    --probe "$WIN_BUILD/tests/e2e/e2eprobe.exe" \
    --prefix "$PREFIX" \
    --pairs "$PAIRS" --warmup "$WARMUP" \
    --description-json "$WORK/description.json" \
    --raw-json "$WIN_BUILD/bench/measurements.json" \
    --out "$RESULTS"
  say "Windows figures written to $RESULTS; every measurement in $WIN_BUILD/bench/measurements.json"
}

linux_half() {
  say "Linux build in $LINUX_BUILD"
  # The link map only describes the link; the program is the same with it or without.
  cmake --preset linux -B "$LINUX_BUILD" -DHB_LINK_MAP=ON >"$WORK/configure-linux.log" 2>&1 \
    || { cat "$WORK/configure-linux.log" >&2; die "configuring the Linux build failed"; }
  build "$LINUX_BUILD" hellobutton reference_gtk gtk_launcher
  # The same program with other optimisation flags, measured in the same rounds: -O2 with
  # the preset's section garbage collection, and -O3 without it (the Release build).
  variants=()
  for variant in "O2:-O2 -DNDEBUG:ON:-O2, sections" "O3:-O3 -DNDEBUG:OFF:-O3 (Release)"; do
    IFS=: read -r name flags gc label <<<"$variant"
    cmake -S "$REPO" -B "$LINUX_BUILD-$name" -DHB_GTK=ON -DCMAKE_BUILD_TYPE=Release \
      "-DCMAKE_CXX_FLAGS_RELEASE=$flags" -DHB_GC_SECTIONS="$gc" >"$WORK/configure-linux-$name.log" 2>&1 \
      || { cat "$WORK/configure-linux-$name.log" >&2; die "configuring the Linux build $name failed"; }
    build "$LINUX_BUILD-$name" hellobutton
    variants+=(--variant "$label=$LINUX_BUILD-$name/hellobutton")
  done

  say "hellobutton against reference_gtk on Xvfb ($LINUX_PAIRS pairs after $WARMUP warm-up rounds, $PPI PPI)"
  "$PYTHON" "$REPO/bench/compare_linux.py" \
    --hellobutton "$LINUX_BUILD/hellobutton" \
    --reference "$LINUX_BUILD/bench/gtk_reference/reference_gtk" \
    --launcher "$LINUX_BUILD/bench/gtk_launcher/gtk_launcher" \
    --map "$LINUX_BUILD/hellobutton.map" \
    --pairs "$LINUX_PAIRS" --warmup "$WARMUP" --ppi "$PPI" --portal "$PORTAL" \
    --raw-json "$LINUX_BUILD/bench/measurements.json" \
    --label "-Os, sections (the linux preset)" "${variants[@]}" \
    --out "$RESULTS"
  say "Linux figures written to $RESULTS; every measurement in $LINUX_BUILD/bench/measurements.json"
}

if run_half windows; then windows_half; fi
if run_half linux; then linux_half; fi
