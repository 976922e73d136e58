#!/usr/bin/env bash
# The sanitizer builds, with clang, each in its own folder:
#   1. AddressSanitizer + UndefinedBehaviorSanitizer: everything built, the whole test suite run
#      (the fuzz targets' corpora are replayed as part of it);
#   2. ThreadSanitizer: the thread stress test (message thread against audio thread) built and run,
#      with the races inside JUCE and the system libraries that tsan.supp names suppressed.
# Any finding fails the run. Usage: run-sanitizers.sh [asan-folder] [tsan-folder] [jobs]
set -euo pipefail
cd "$(dirname "$0")/../.."

# The clang of this Debian release (tools/clang-version.sh), unless CLANG_VERSION names another.
clang_version=${CLANG_VERSION:-$(tools/clang-version.sh)}

asan_dir=${1:-build-asan}
tsan_dir=${2:-build-tsan}
jobs=${3:-$(nproc)}
root=$(pwd)

clang=(-DCMAKE_C_COMPILER=clang-$clang_version -DCMAKE_CXX_COMPILER=clang++-$clang_version -DCMAKE_BUILD_TYPE=RelWithDebInfo
       -DFERROLUME_BUILD_BENCHMARKS=OFF)

# Editor tests need a display: without one, they run inside a virtual X server.
xvfb=()
if [ -z "${DISPLAY:-}" ]; then
    xvfb=(xvfb-run -a -s "-screen 0 1920x1080x24 -noreset")
fi

export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-$clang_version || command -v llvm-symbolizer || true)}

step() {
    local started=$SECONDS
    echo "== $1"
    shift
    "$@"
    echo "== done in $((SECONDS - started)) s"
}

# 1. Address and undefined behaviour. The same build carries the fuzzers' coverage instrumentation
#    (harmless to the tests), so that `make fuzz` needs no build of its own.
step "configure $asan_dir (address, undefined)" \
    cmake -S . -B "$asan_dir" "${clang[@]}" -DFERROLUME_SANITIZE=address,undefined -DFERROLUME_FUZZ=ON
step "build $asan_dir" cmake --build "$asan_dir" --parallel "$jobs"
(
    cd "$asan_dir"
    export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
    export LSAN_OPTIONS="suppressions=$root/tests/reliability/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    step "test suite under address and undefined behaviour sanitizers" \
        "${xvfb[@]}" ctest --output-on-failure --parallel "$jobs" --timeout 1500
)

# 2. Threads.
step "configure $tsan_dir (thread)" cmake -S . -B "$tsan_dir" "${clang[@]}" -DFERROLUME_SANITIZE=thread
step "build $tsan_dir" cmake --build "$tsan_dir" --parallel "$jobs" --target ferrolume_thread_stress_tests
(
    export TSAN_OPTIONS="suppressions=$root/tests/reliability/tsan.supp:halt_on_error=1:second_deadlock_stack=1:history_size=4"
    step "thread stress test under the thread sanitizer" \
        "${xvfb[@]}" "$tsan_dir/tests/reliability/ferrolume_thread_stress_tests"
)
