#!/usr/bin/env bash
# Fuzzes the stored-description reader for the given number of seconds (default 60).
# Builds the fuzz preset (clang, ASan, UBSan), compiles the seed descriptions from their
# text form, and keeps the growing corpus in build/fuzz/corpus between runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target fuzz_description formtool stored_descriptions
seeds=build/fuzz/seeds
mkdir -p "$seeds" build/fuzz/corpus build/fuzz/findings
cp build/fuzz/resources/TFORM1 "$seeds/TFORM1"
for text in tests/fuzz/seeds/*.form; do
  build/fuzz/tools/formtool compile "$text" "$seeds/$(basename "$text" .form)"
done
echo "fuzzing the stored-description reader for ${seconds}s"
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
  build/fuzz/tests/fuzz/fuzz_description -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -print_final_stats=1 -artifact_prefix=build/fuzz/findings/ \
  build/fuzz/corpus "$seeds" 2>&1 | tail -n 25
