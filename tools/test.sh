#!/usr/bin/env bash
# Installs the packages, builds everything and runs the whole test suite:
# the Release build (plug-in, hostcheck, tests, the gallery's paint run,
# benchmark smoke runs; under a virtual display), then the
# core library and its tests again under AddressSanitizer and UBSan, then the
# core library and its concurrency tests (tests/concurrency/) under
# ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/deps.sh"
jobs=$(nproc)

# Each test program runs once with all its cases (QV_TEST_EACH_CASE=OFF): a
# process per case cost more than the cases themselves. In a build folder of
# your own, `ctest -R Suite.Case` runs single cases.
#
# Sanitizer programs (the pool generator during the builds, the tests) run
# without address randomisation, under which they may fail to start or hang.
no_aslr="$root/tools/no-aslr.sh"

release="$root/build/release"
cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=ON -DQV_BUILD_BENCH=ON \
    -DQV_TEST_EACH_CASE=OFF
cmake --build "$release" -j "$jobs"

asan="$root/build/asan"
cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_CORE_ONLY=ON -DQV_SANITIZE=ON \
    -DQV_BUILD_TESTS=ON -DQV_BUILD_BENCH=OFF -DQV_TEST_EACH_CASE=OFF
bash "$no_aslr" cmake --build "$asan" -j "$jobs"

# Only the concurrency test program is built under ThreadSanitizer.
tsan="$root/build/tsan"
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_CORE_ONLY=ON -DQV_TSAN=ON \
    -DQV_BUILD_TESTS=ON -DQV_BUILD_BENCH=OFF -DQV_TEST_EACH_CASE=OFF
bash "$no_aslr" cmake --build "$tsan" -j "$jobs"

status=0
echo "== Release tests =="
# The interface tests need a display for windows, popup menus and tooltips.
xvfb-run -a ctest --test-dir "$release" --output-on-failure -j "$jobs" || status=1
echo "== Sanitizer tests (core) =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    bash "$no_aslr" ctest --test-dir "$asan" --output-on-failure -j "$jobs" || status=1
echo "== ThreadSanitizer tests (core concurrency) =="
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    bash "$no_aslr" ctest --test-dir "$tsan" --output-on-failure -j "$jobs" || status=1
exit $status
