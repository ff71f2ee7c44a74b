#!/usr/bin/env bash
# Installs what is missing (on Debian, as root), builds everything and runs every test:
# the native unit tests, the static analysers (scripts/analyse.sh), the unit tests built by
# clang under AddressSanitizer and UndefinedBehaviorSanitizer, the Linux program on GTK 3
# with its end-to-end suite on a private X desktop (and its leak run under AddressSanitizer
# and LeakSanitizer), a short fuzzing run of the stored-description reader, of the text
# form's round trip and of sequences of calls and input, and the end-to-end suite that
# drives the real Windows executable under Wine inside Xvfb.
#
# The work runs in three lanes side by side, each a list of steps run in order: the two
# end-to-end suites, which spend most of their time waiting for windows, each start as soon
# as their build is there, and the other builds and tests (the native build, the analysers,
# and in whichever of the Windows and the analysers' lanes ends first the sanitizers' build
# and the fuzzing) fill the processors meanwhile at a lower priority, so that the programs
# under test get the processor when they need it. Each step's output goes to
# build/test-logs/<step>.log; the run prints a line a step with its time, and the end of the
# log of a step that failed. A lane stops at its first failed step (the sanitizers' build
# and the fuzzing still run), the others go on; the run fails if any step failed.
#
# To add a build or a test: a step in the lane it belongs to (a new preset's build and
# tests: the lane that ends first).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
hb_install_packages "${HB_TEST_PACKAGES[@]}"

jobs=$(nproc)
# End-to-end modules at once, in each suite: each has a desktop (and under Wine a prefix) of
# its own, and mostly waits.
e2e_jobs=${HB_E2E_JOBS:-3}
logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs"

# children_cpu VAR: sets VAR to the processor time, in whole seconds, of this shell's
# children that have ended (the `times` builtin; daemons that leave their parent, as
# wineservers do, are not in it).
children_cpu() {
  local file=$logs/times.$BASHPID
  times >"$file"
  printf -v "$1" '%s' "$(awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/)
    printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$file")"
}

# step [--low] NAME COMMAND...: runs COMMAND with its output in $logs/NAME.log and reports
# it with its time and its processor time; --low runs it at a lower priority (nice 10).
step() {
  local low=0 status=0 start=$SECONDS before after
  if [ "$1" = --low ]; then
    low=1
    shift
  fi
  local name=$1
  shift
  children_cpu before
  # A shell of its own, in which `set -e` holds (a lane's && lists would turn it off in a
  # subshell), in the background, so that a lane can wait for it.
  bash -euo pipefail -c 'if [ "$0" -eq 1 ]; then renice -n 10 -p $$ >/dev/null; fi; "$@"' "$low" "$@" \
    >"$logs/$name.log" 2>&1 &
  wait $! || status=$?
  children_cpu after
  local took="$((SECONDS - start)) s, $((after - before)) s of processor time"
  if [ "$status" -eq 0 ]; then
    echo "passed: $name ($took)"
  else
    echo "FAILED: $name ($took, exit code $status); the end of $logs/$name.log:"
    tail -n 300 "$logs/$name.log" | sed "s/^/  $name | /"
  fi
  echo "$status" >"$logs/$name.status"
  return "$status"
}

# after STEP: waits until STEP of another lane has ended, passed or not (its first step
# only: a later one may never run).
after() {
  until [ -e "$logs/$1.status" ]; do sleep 2; done
}

build() {  # build PRESET: configures and builds a preset
  cmake --preset "$1"
  cmake --build --preset "$1" -j "$jobs"
}

# Sanitizer reports end the process with an error, so any report fails the run.
unit_tests() {  # unit_tests PRESET: builds a native preset and runs its tests
  build "$1"
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 ctest --preset "$1" -j "$jobs"
}

# The sanitizer options of the leak run are set where its test is registered.
# HB_SUITE_EXCLUDE, a regular expression, leaves out the suites' tests whose names match it.
suite() {  # suite PRESET: the preset's tests, end-to-end modules side by side
  ctest --preset "$1" -j "$e2e_jobs" ${HB_SUITE_EXCLUDE:+-E "$HB_SUITE_EXCLUDE"}
}

# The sequences the replay modules generate come from a seed that follows the sources of the
# toolkit and of the sequences: a run of the same code plays the same ones (a change to the
# documents plays nothing new, and a failure repeats), a change to either plays others. The
# modules print it; HB_REPLAY_SEED chooses another, and tests/e2e/replay_soak.sh plays many.
if [ -z "${HB_REPLAY_SEED:-}" ] && trees=$(git rev-parse HEAD:toolkit HEAD:tests/sequences 2>/dev/null); then
  HB_REPLAY_SEED=$((16#$(sha256sum <<<"$trees" | cut -c1-8)))
fi

export -f build unit_tests suite
export jobs e2e_jobs HB_SUITE_EXCLUDE HB_REPLAY_SEED

linux_lane() {
  step linux-build build linux &&
    step linux-tests suite linux &&
    step --low linux-asan-build build linux-asan &&
    step linux-asan-tests suite linux-asan
}

# sanitizers_and_fuzzing: the unit tests under the sanitizers and the fuzzing, in the lane
# that ends its own steps first, whether they passed or not (the first to ask claims them:
# mkdir is atomic). On a first run that is the Windows lane; once the compiler's and
# clang-tidy's caches hold the sources, the analysers' lane. asan builds the native build
# with a second compiler (clang), so that a construct only GCC accepts fails there, and the
# fuzz targets beside the unit tests. The fuzzing runs for a fixed time, at the usual
# priority, so that it gets its processor time.
sanitizers_and_fuzzing() {
  mkdir "$logs/sanitizers.claimed" 2>/dev/null || return 0
  step --low asan unit_tests asan && step fuzz tests/fuzz/run_fuzz.sh "${HB_FUZZ_SECONDS:-60}"
}

# The Windows suite's replay compares with the record of the native build's sequence_tool,
# which the other lane's first step builds.
windows_lane() {
  local status=0
  { step windows-build build windows && after native && step windows-tests suite windows; } || status=1
  sanitizers_and_fuzzing || status=1
  return "$status"
}

other_lane() {
  local status=0
  # The native presets make warnings errors. The analysers read the native build's
  # compile_commands.json. The native build first and at the usual priority: the Windows
  # suite waits for it.
  { step native unit_tests native && step --low analysis scripts/analyse.sh build/native; } || status=1
  sanitizers_and_fuzzing || status=1
  return "$status"
}

start=$SECONDS
pids=()
for lane in linux_lane windows_lane other_lane; do
  "$lane" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
echo "all steps: $((SECONDS - start)) s"
if [ "$status" -ne 0 ]; then
  echo "some steps failed: see FAILED above" >&2
fi
exit "$status"
