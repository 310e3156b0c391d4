#!/usr/bin/env bash
# Checks the C++ layout, builds everything and runs the whole suite twice, Release and then Debug with ASan and UBSan,
# then the tests of the state shared between threads once more under ThreadSanitizer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$root/scripts/setup.sh"

echo "== Layout =="
"$root/scripts/check-format.sh"

# Tests never touch the real home folder.
test_home="$(mktemp -d)"
trap 'rm -rf "$test_home"' EXIT
export HOME="$test_home"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/support/tsan.supp"

run_suite()
{
    local dir="$1"
    shift
    # Every test tool must be there: a missing one stops the run instead of turning its tests off.
    configure "$dir" -DVELTRAXON_REQUIRE_TEST_TOOLS=ON "$@"
    cmake --build "$dir" --parallel "$jobs"
    ctest --test-dir "$dir" --output-on-failure --parallel "$jobs"
}

echo "== Release =="
run_suite "$root/build/test-release" -DCMAKE_BUILD_TYPE=Release

echo "== Debug with AddressSanitizer and UndefinedBehaviorSanitizer =="
run_suite "$root/build/test-asan" -DCMAKE_BUILD_TYPE=Debug -DVELTRAXON_SANITIZERS=ON -DVELTRAXON_BENCHMARKS=OFF

echo "== Debug with ThreadSanitizer: the thread tests =="
tsan_dir="$root/build/test-tsan"
configure "$tsan_dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVELTRAXON_THREAD_SANITIZER=ON -DVELTRAXON_BENCHMARKS=OFF
cmake --build "$tsan_dir" --parallel "$jobs" --target VeltraxonTests
# Without address randomisation: clang 14's runtime cannot map its shadow memory under the
# larger randomisation of newer kernels.
setarch "$(uname -m)" -R ctest --test-dir "$tsan_dir" --label-regex unit --output-on-failure --parallel "$jobs"
