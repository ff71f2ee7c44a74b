#!/usr/bin/env bash
# Installs what is missing (on Debian, as root), builds everything and runs every test:
# the native unit tests, the static analysers (scripts/analyse.sh), the unit tests built by
# clang, the same under AddressSanitizer and UndefinedBehaviorSanitizer,
# the Linux program on GTK 3 with its end-to-end suite on a private X desktop (and its leak
# run under AddressSanitizer and LeakSanitizer), a short fuzzing run of the
# stored-description reader and of the text form's round trip, and the end-to-end suite
# that drives the real Windows executable under Wine inside Xvfb.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
hb_install_packages "${HB_TEST_PACKAGES[@]}"

jobs=$(nproc)
# The native presets make warnings errors; native-clang builds the same with a second
# compiler, so that a construct only GCC accepts fails here.
for preset in native native-clang asan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  # Sanitizer reports end the process with an error, so any report fails the run.
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
    ctest --preset "$preset" -j "$jobs"
  # The analysers read the native build's compile_commands.json.
  if [ "$preset" = native ]; then scripts/analyse.sh build/native; fi
done

# The sanitizer options of the leak run are set where its test is registered.
for preset in linux linux-asan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset"
done

tests/fuzz/run_fuzz.sh "${HB_FUZZ_SECONDS:-60}"

cmake --preset windows
cmake --build --preset windows -j "$jobs"
ctest --preset windows
