#!/usr/bin/env bash
# Fuzzes for the given number of seconds in all (default 60), shared evenly between the
# targets named (default both): fuzz_description, the stored-description reader applied to
# TForm1, and fuzz_round_trip, a description's round trip through the text form.
# Builds the fuzz preset (clang, ASan, UBSan), compiles the seed descriptions from their
# text form, and keeps each target's growing corpus in build/fuzz/corpus/<target> between
# runs. Crashing inputs go to build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_description fuzz_round_trip)
each=$((seconds / ${#targets[@]}))
[ "$each" -ge 1 ] || each=1
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]}" formtool stored_descriptions
seeds=build/fuzz/seeds
mkdir -p "$seeds" build/fuzz/findings
cp build/fuzz/resources/TFORM1 "$seeds/TFORM1"
for text in tests/fuzz/seeds/*.form; do
  build/fuzz/tools/formtool compile "$text" "$seeds/$(basename "$text" .form)"
done
for target in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$target
  mkdir -p "$corpus"
  echo "fuzzing $target for ${each}s"
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
    "build/fuzz/tests/fuzz/$target" -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$target-" \
    "$corpus" "$seeds" 2>&1 | tail -n 25
done
