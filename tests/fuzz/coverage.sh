#!/usr/bin/env bash
# The sequence fuzzer's reach, for developers (not part of test.sh):
#
#   tests/fuzz/coverage.sh [SECONDS]     (default 60)
#
# Builds fuzz_sequences with clang's source coverage in a build folder of its own
# (build/coverage: the asan preset's compiler, sanitizers and libFuzzer, plus
# -fprofile-instr-generate -fcoverage-mapping), fuzzes for SECONDS from the catalogue's
# sequences (its seeds), and then plays every seed and every sequence the fuzzing kept with
# sequence_tool (built alike), each in a process of its own so that one a sanitizer stops
# loses only its own count. Reports
# the functions and lines it reached of the core (toolkit/core) and of the headless back-end
# (llvm-cov-14 report), once for the seeds alone and once with the fuzzing, and lists each
# function of the core that neither reached. Everything goes to build/coverage/reach/.
# The fuzzing goes on past findings (-fork=1 -ignore_crashes=1): they are the fuzzer's and
# run_fuzz.sh's business; here only the reach counts.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
build=build/coverage
out=$build/reach
flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DHB_SANITIZE=ON -DHB_FUZZ=ON -DHB_WERROR=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" \
  >/dev/null
# The tools the build runs (formtool) are built with coverage too: their counts go to the
# build folder, not to a default.profraw in the folder they run in.
LLVM_PROFILE_FILE="$build/build-tools.profraw" nice -n 5 cmake --build "$build" -j "$(nproc)" \
  --target fuzz_sequences sequence_tool
fuzzer=$build/tests/fuzz/fuzz_sequences
tool=$build/tests/sequences/sequence_tool
rm -rf "$out"
mkdir -p "$out/seeds" "$out/corpus" "$out/seeds-profiles" "$out/profiles" "$out/fuzzing"
LLVM_PROFILE_FILE="$out/seeds-written.profraw" "$tool" seeds "$out/seeds"
export UBSAN_OPTIONS=halt_on_error=1 ASAN_OPTIONS=detect_leaks=0

# Plays each input of a folder in a process of its own (sequence_tool, which reports a rule
# broken and ends normally, where the fuzzer would abort and lose the count), the counts
# merged online into a pool of four profiles in the folder PROFILES.
play_each() {
  local inputs=$1 profiles=$2
  for input in "$inputs"/*; do
    LLVM_PROFILE_FILE="$profiles/%4m.profraw" "$tool" play "$input" >/dev/null 2>&1 || true
  done
}

play_each "$out/seeds" "$out/seeds-profiles"
LLVM_PROFILE_FILE="$out/fuzzing/%4m.profraw" "$fuzzer" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 \
  -ignore_ooms=1 -max_total_time="$seconds" -timeout=10 -max_len=4096 -seed=1 \
  -artifact_prefix="$out/finding-" "$out/corpus" "$out/seeds" >"$out/fuzz.log" 2>&1 || true
play_each "$out/corpus" "$out/profiles"
llvm-profdata-14 merge -sparse "$out"/seeds-profiles/*.profraw -o "$out/seeds-profiles.profdata"
llvm-profdata-14 merge -sparse "$out"/seeds-profiles/*.profraw "$out"/profiles/*.profraw -o "$out/profiles.profdata"

# Only the core's and the headless back-end's files: not the tests', nor the system's.
report() {
  llvm-cov-14 report "$tool" -instr-profile="$1" -ignore-filename-regex='/tests/|^/usr/'
}
echo "== reached by the seeds alone (the catalogue, $(ls "$out/seeds" | wc -l) sequences)"
report "$out/seeds-profiles.profdata" | tee "$out/seeds-report.txt" | tail -n 1
echo "== reached by the seeds and ${seconds}s of fuzzing ($(ls "$out/corpus" | wc -l) sequences kept)"
report "$out/profiles.profdata" | tee "$out/report.txt"
# The functions of the core reached by neither, one a line: "file: function".
llvm-cov-14 export "$tool" -instr-profile="$out/profiles.profdata" -ignore-filename-regex='/tests/|^/usr/' |
  /usr/bin/python3 -c '
import json, re, subprocess, sys
for f in json.load(sys.stdin)["data"][0]["functions"]:
    where = f["filenames"][0]
    if f["count"] == 0 and "/toolkit/core/" in where:
        name = subprocess.run(["c++filt", f["name"].split(":")[-1]], capture_output=True, text=True).stdout.strip()
        print(re.sub(r"^.*?/toolkit/", "toolkit/", where) + ": " + name)
' | sort -u | tee "$out/unreached.txt" | sed 's/^/not reached: /'
echo "(the whole report: $out/report.txt; the unreached functions: $out/unreached.txt;"
echo " line by line: llvm-cov-14 show $tool -instr-profile=$out/profiles.profdata)"
