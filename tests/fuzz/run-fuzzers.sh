#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# the folder `make check-sanitize` uses, and runs each in turn, one process, for the given time, starting from its committed seed corpus in
# tests/fuzz/corpus/<target>/ (read only; new inputs go to <folder>/corpus/<target>/).
# A failing input is left in <folder>/artifacts/; add it to the target's corpus folder, so that it
# stays a regression case for every later run and for the replay tests of the ordinary builds.
# Usage: run-fuzzers.sh [folder] [seconds per target] [jobs]
set -euo pipefail
cd "$(dirname "$0")/../.."

# The clang of this Debian release (tools/clang-version.sh), unless CLANG_VERSION names another.
clang_version=${CLANG_VERSION:-$(tools/clang-version.sh)}

fuzz_dir=${1:-build-asan}
seconds=${2:-60}
jobs=${3:-$(nproc)}
targets=(processor_state vst3_state processing)

export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-$clang_version || command -v llvm-symbolizer || true)}
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$(pwd)/tests/reliability/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The same configuration as the address and undefined behaviour build of run-sanitizers.sh, so that
# after `make check-sanitize` only the fuzz programs are left to link.
cmake -S . -B "$fuzz_dir" -DCMAKE_C_COMPILER=clang-$clang_version -DCMAKE_CXX_COMPILER=clang++-$clang_version \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERROLUME_BUILD_BENCHMARKS=OFF \
    -DFERROLUME_SANITIZE=address,undefined -DFERROLUME_FUZZ=ON
cmake --build "$fuzz_dir" --parallel "$jobs" --target "${targets[@]/#/ferrolume_fuzz_}"

mkdir -p "$fuzz_dir/artifacts"
for target in "${targets[@]}"; do
    work="$fuzz_dir/corpus/$target"
    mkdir -p "$work"
    echo "== $target: $seconds s"
    "$fuzz_dir/tests/fuzz/ferrolume_fuzz_$target" "$work" "tests/fuzz/corpus/$target" \
        -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$fuzz_dir/artifacts/$target-"
done
