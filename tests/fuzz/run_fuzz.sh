#!/usr/bin/env bash
# Fuzzes for the given number of processor seconds in all (default 60), shared evenly
# between the targets named (default all three), which run side by side, as many at once as
# there are processors: fuzz_description, the stored-description reader
# applied to TForm1; fuzz_round_trip, a description's round trip through the text form; and
# fuzz_sequences, sequences of a program's calls and a person's input with the toolkit's
# rules checked after every step.
# Builds them in the asan preset (clang, ASan, UBSan; its unit tests beside them),
# compiles the seed descriptions from their text form, writes the sequences' seeds from
# their catalogue (tests/sequences), and keeps each target's growing corpus in
# build/asan/corpus/<target> between runs. Crashing inputs go to build/asan/findings/, each
# target's whole output to build/asan/fuzz-logs/<target>.log (its end is printed).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_description fuzz_round_trip fuzz_sequences)
# All targets at once for the same time, each with an even share of the processors.
at_once=$(nproc)
[ "$at_once" -le ${#targets[@]} ] || at_once=${#targets[@]}
each=$((seconds / at_once))
[ "$each" -ge 1 ] || each=1
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)" --target "${targets[@]}" formtool stored_descriptions sequence_tool
seeds=build/asan/seeds
mkdir -p "$seeds" build/asan/seeds-sequences build/asan/findings build/asan/fuzz-logs
cp build/asan/resources/TFORM1 "$seeds/TFORM1"
for text in tests/fuzz/seeds/*.form; do
  build/asan/tools/formtool compile "$text" "$seeds/$(basename "$text" .form)"
done
build/asan/tests/sequences/sequence_tool seeds build/asan/seeds-sequences
pids=()
for target in "${targets[@]}"; do
  corpus=build/asan/corpus/$target
  target_seeds=$seeds
  [ "$target" != fuzz_sequences ] || target_seeds=build/asan/seeds-sequences
  mkdir -p "$corpus"
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
    "build/asan/tests/fuzz/$target" -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="build/asan/findings/$target-" \
    "$corpus" "$target_seeds" >"build/asan/fuzz-logs/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  result=0
  wait "${pids[$i]}" || result=$?
  echo "fuzzed ${targets[$i]} for ${each}s beside the others (exit code $result)"
  tail -n 25 "build/asan/fuzz-logs/${targets[$i]}.log"
  [ "$result" -eq 0 ] || status=1
done
exit "$status"
