#!/usr/bin/env bash
# Installs what the project needs on a Debian 12 machine, builds everything
# and runs every test:
#   0. the sources' layout against .clang-format (scripts/format-check.sh);
#   1. the plain build: all tests, then every benchmark briefly;
#   2. the tests again under AddressSanitizer + UndefinedBehaviorSanitizer;
#   3. the concurrency tests under ThreadSanitizer;
#   4. each fuzz target (clang + libFuzzer) for a short bounded run.
# Exits non-zero on the first failure. Build trees live under build/. At the
# end (or at a failure) it prints the wall time and the CPU time (user + sys)
# of each phase.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# shellcheck source=scripts/debian-packages.sh
. scripts/debian-packages.sh
jobs=$(nproc 2>/dev/null || echo 2)
# Many tests spend much of their time waiting (on the stand-in, a link's
# time-out, the X server), so the test runs keep more going than there are
# cores: four more in the plain tree, two more in the sanitizer trees, whose
# tests keep the cores busy already (on two cores the AddressSanitizer tests
# took as long with six at once as with four; the plain ones a tenth less).
test_jobs=$((jobs + 2))
plain_test_jobs=$((jobs + 4))
fuzz_seconds=${KIV_FUZZ_SECONDS:-6}
bench_min_time=${KIV_BENCH_MIN_TIME:-0.05}

packages=(
  build-essential cmake ninja-build ccache pkg-config
  clang libclang-rt-14-dev lld clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost-dev libboost-system-dev libboost-thread-dev
  zlib1g-dev nlohmann-json3-dev
  libcurl4-openssl-dev python3 python3-numpy
  python3-docx libreoffice-writer-nogui unzip
  libcairo2-dev libpango1.0-dev libsdl2-dev libpng-dev libxext-dev
  xvfb xauth x11-apps imagemagick xdotool gdb
  fonts-wqy-zenhei fonts-arphic-uming
  unicode-data
)

# --- phase timings ----------------------------------------------------------
# CPU time is read from the kernel's account of this shell's finished
# children (/proc/<pid>/stat: utime, stime, cutime, cstime), so it covers
# every compiler and test process a phase waited for.
clock_ticks=$(getconf CLK_TCK)
script_start=$(date +%s.%N)
timings=()
current_phase=""

cpu_seconds() {
  awk -v hz="$clock_ticks" '{ sub(/^.*\) /, ""); printf "%.1f", ($12 + $13 + $14 + $15) / hz }' "/proc/$$/stat"
}

timing_line() {  # timing_line <name> <wall seconds> <cpu seconds>
  printf '  %-14s %8.1f s wall %9.1f s cpu\n' "$1" "$2" "$3"
}

phase() {  # phase <name> <command...>: runs the command as one timed phase
  local name=$1
  shift
  echo "== $name"
  current_phase=$name
  phase_wall=$(date +%s.%N)
  phase_cpu=$(cpu_seconds)
  "$@"
  current_phase=""
  timings+=("$(timing_line "$name" "$(awk -v a="$phase_wall" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')" \
    "$(awk -v a="$phase_cpu" -v b="$(cpu_seconds)" 'BEGIN { print b - a }')")")
}

print_timings() {
  local status=$?
  echo "== time of each phase (on $jobs cores)"
  local line
  for line in "${timings[@]}"; do
    echo "$line"
  done
  if [ -n "$current_phase" ]; then
    timing_line "$current_phase (failed)" \
      "$(awk -v a="$phase_wall" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')" \
      "$(awk -v a="$phase_cpu" -v b="$(cpu_seconds)" 'BEGIN { print b - a }')"
  fi
  timing_line total "$(awk -v a="$script_start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')" "$(cpu_seconds)"
  return $status
}
trap print_timings EXIT

# --- the phases -------------------------------------------------------------
install_packages() {
  local wanted=("${packages[@]}")
  # npm fetches the indicator tests' oracle; a machine with a node.js of its
  # own has npm already (Debian's npm package would conflict with it).
  command -v npm >/dev/null 2>&1 || wanted+=(npm)
  install_debian_packages setup-and-test "${wanted[@]}"
}

# The indicator tests' oracle: Tulip Indicators' C source (one amalgamated
# file), as the npm package tulind carries it, at a pinned version and
# checksum, unpacked into build/oracle. It is built into a test-only library
# and never into the programs. Without it (npm's registry unreachable) the
# oracle comparisons are skipped, saying so; everything else runs.
oracle_package=tulind@0.8.20
oracle_sha256=91913ce9772326d906b0ef2ef4b222e1e9479d7d0ef827428ef9f0000953bc8e
oracle_dir=build/oracle/tulind-0.8.20

fetch_oracle() {
  [ -f "$oracle_dir/external/tiamalgamation.c" ] && return 0
  local tmp tarball attempt
  tmp=$(mktemp -d)
  for attempt in 1 2 3; do
    (cd "$tmp" && npm pack --silent "$oracle_package" >/dev/null 2>"$tmp/npm.log") && break
    sleep $((attempt * 5))
  done
  tarball=$(find "$tmp" -name '*.tgz' | head -n 1)
  if [ -z "$tarball" ]; then
    cat "$tmp/npm.log" >&2 || true
    echo "setup-and-test: WARNING: npm could not fetch $oracle_package; the indicator oracle tests will be skipped" >&2
  elif [ "$(sha256sum "$tarball" | cut -d ' ' -f 1)" != "$oracle_sha256" ]; then
    echo "setup-and-test: $oracle_package does not have the pinned checksum; not using it" >&2
    rm -rf "$tmp"
    return 1
  else
    mkdir -p "$oracle_dir"
    tar -xzf "$tarball" -C "$oracle_dir" --strip-components=1 --no-same-owner --no-same-permissions \
      package/external package/LICENSE
  fi
  rm -rf "$tmp"
}

# Every tree this script builds is built whole far more often than a file of
# it is rebuilt: larger unity batches make them cheaper still (the plain
# tree's build a tenth at 16 files a batch; at 32 the libraries of more
# than 16 files, the stand-in's among them, compiled in a tenth less again
# under AddressSanitizer). For day-to-day rebuilds of single files,
# configure build/release again with the default (-DKIV_UNITY_BATCH=8).
unity_batch=-DKIV_UNITY_BATCH=32
# The test executables' batches are as large: the six test folders of more
# than 16 files then take 15 % less compile time than at 16, and a
# compiler peaks at 1.8 GB instead of 1.2 GB.
test_unity_batch=-DKIV_TEST_UNITY_BATCH=32

configure() {  # configure <dir> <extra cmake args...>
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# Every stand-in a run starts (in a test's process or as a program) computes
# the same whole-market days from the same build: the first to need a day
# writes it to the run's market cache and the others read it
# (KIV_STANDIN_MARKET_CACHE). The folder is made empty for each run, so that
# it only ever holds what this build computed.
run_ctest() {  # run_ctest <dir> <extra ctest args...>
  local dir=$1
  shift
  mkdir -p "$dir/test-tmp" "$dir/test-home/config"
  rm -rf "$dir/test-tmp/market-cache"
  (cd "$dir" && KIV_STANDIN_MARKET_CACHE="$root/$dir/test-tmp/market-cache" \
    $ctest_prefix ctest --output-on-failure --no-tests=error -j "$ctest_jobs" "$@")
}
ctest_prefix=""
ctest_jobs=$test_jobs

# A case's name must say what it tests and stay the same from build to
# build, or it cannot be named in a filter: a parameter without a name of
# its own shows up as a bare index. Every INSTANTIATE_TEST_SUITE_P passes a
# name generator (tests/support/CaseName.h). CTest lists each executable's
# cases (<executable>_cases.txt) when it makes its shards.
check_test_names() {  # check_test_names <dir>
  local bad
  (cd "$1" && ctest -N >/dev/null)
  bad=$(find "$1" -name '*_cases.txt' -exec cat {} + | grep -E -- '0x[0-9a-fA-F]{4,}|/[0-9]+$' || true)
  if [ -n "$bad" ]; then
    echo "$bad"
    echo "these test names hold addresses or bare indexes: give the parameters a name generator"
    exit 1
  fi
}

build_plain() {
  configure build/release "$unity_batch" "$test_unity_batch"
  cmake --build build/release -j "$jobs"
}

# Test processes allocate and free screen-sized buffers and market series
# again and again. glibc hands blocks of 128 kB and more back to the kernel
# at each free and takes them anew, and on a virtual machine each of those
# page faults and TLB flushes costs more than the work: the plain tests keep
# their freed memory (up to 32 MB a block, 256 MB before trimming), a
# sixth less CPU time.
plain_test_malloc=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456

plain_tests() {
  check_test_names build/release
  local ctest_jobs=$plain_test_jobs
  GLIBC_TUNABLES=$plain_test_malloc run_ctest build/release
}

# As many benchmarks at once as there are cores, a new one starting as soon
# as one ends: each prints ratios against an anchor in its own run, and a
# third of their time is idle CPU measured over seconds of real time. Their
# outputs are shown whole, in list order. The longest starts first: it runs
# for about a minute, as long as all the others together on two cores, and
# started in its place in the list it ran on alone at the end.
bench_logs=build/release/bench-logs
bench_first=bench_liststretch

run_benchmark() {  # run_benchmark <name>: its output and then its status into bench_logs
  local status=0
  "build/release/bench/$1" --benchmark_min_time="$bench_min_time" >"$bench_logs/$1.log" 2>&1 || status=$?
  echo "$status" >"$bench_logs/$1.status"
}

show_finished_benchmarks() {  # prints, in list order, the outputs of those that ended
  local status
  while [ "$shown" -lt ${#benches[@]} ] && [ -f "$bench_logs/${benches[$shown]}.status" ]; do
    cat "$bench_logs/${benches[$shown]}.log"
    status=$(cat "$bench_logs/${benches[$shown]}.status")
    if [ "$status" -ne 0 ]; then
      echo "benchmark ${benches[$shown]} failed (status $status)"
      failed=1
    fi
    shown=$((shown + 1))
  done
}

run_benchmarks() {
  local benches=() bench running=0 shown=0 failed=0
  rm -rf "$bench_logs"
  mkdir -p "$bench_logs"
  while read -r bench; do
    if [ -n "$bench" ]; then
      benches+=("$bench")
    fi
  done < build/release/bench-targets.txt
  local start_order=()
  for bench in "${benches[@]}"; do
    if [ "$bench" = "$bench_first" ]; then
      start_order=("$bench" "${start_order[@]}")
    else
      start_order+=("$bench")
    fi
  done
  for bench in "${start_order[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
      wait -n
      running=$((running - 1))
      show_finished_benchmarks
    fi
    run_benchmark "$bench" &
    running=$((running + 1))
  done
  wait
  show_finished_benchmarks
  [ "$failed" -eq 0 ]
}

build_asan() {
  configure build/asan -DKIV_SANITIZE=address -DKIV_BENCH=OFF "$unity_batch" "$test_unity_batch"
  cmake --build build/asan -j "$jobs" --target kiv_tests
}

# AddressSanitizer's allocator gives unused memory back to the kernel every
# five seconds, and a process takes it again at once: the page faults and
# the flushes of every core's TLB cost the AddressSanitizer tests a fifth of
# their CPU time. Freed memory still goes through the quarantine, so what
# is found is the same.
#
# The run does not symbolize: at the exit of every sanitized process the
# leak check matches the leaks of fontconfig (which keeps its pointers as
# offsets) against their suppression, and symbolizing their first frame
# reads the symbols and line tables of every library the process loaded,
# about a fifth of the CPU time of a terminal the tests start. Suppressions match
# by library name all the same, and a report shows each frame as its
# module and offset. When a test fails, the failed tests run again with
# symbolized reports, so the log shows functions, files and lines.
asan_options=detect_leaks=1:abort_on_error=1:allocator_release_to_os_interval_ms=-1
ubsan_options=print_stacktrace=1:halt_on_error=1

asan_tests() {
  if ASAN_OPTIONS=$asan_options:symbolize=0 UBSAN_OPTIONS=$ubsan_options:symbolize=0 run_ctest build/asan; then
    return 0
  fi
  echo "== the failed AddressSanitizer tests again, their reports symbolized"
  ASAN_OPTIONS=$asan_options UBSAN_OPTIONS=$ubsan_options run_ctest build/asan --rerun-failed || true
  return 1
}

build_tsan() {
  configure build/tsan -DKIV_SANITIZE=thread -DKIV_BENCH=OFF "$unity_batch" "$test_unity_batch"
  cmake --build build/tsan -j "$jobs" --target kiv_tests
}

tsan_tests() {
  # ThreadSanitizer cannot map its shadow memory under the address-space
  # randomisation of recent kernels; run without it where setarch allows.
  local ctest_prefix=""
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    ctest_prefix="setarch $(uname -m) -R"
  fi
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 run_ctest build/tsan -L concurrency
}

build_fuzz() {
  CC=clang CXX=clang++ configure build/fuzz -DKIV_FUZZ=ON -DKIV_BENCH=OFF "$unity_batch"
  cmake --build build/fuzz -j "$jobs" --target kiv_tests
}

run_fuzzer() {  # run_fuzzer <target>: one bounded run; its log when it fails
  local fuzzer=$1 seeds log
  mkdir -p "build/fuzz/corpus/$fuzzer"
  seeds="tests/fuzz/seeds/${fuzzer#fuzz_}"
  [ -d "$seeds" ] || seeds=""
  log="build/fuzz/$fuzzer.log"
  # Any sanitizer report fails the target, even one that let the run go on.
  if (cd build/fuzz && ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "tests/fuzz/$fuzzer" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 \
        -artifact_prefix="$fuzzer-" "corpus/$fuzzer" ${seeds:+"$root/$seeds"}) >"$log" 2>&1 &&
     ! grep -qE 'runtime error:|ERROR: [A-Za-z]+Sanitizer|SUMMARY: [A-Za-z]+Sanitizer' "$log"; then
    echo "-- $fuzzer: $(grep -E '^#[0-9]+' "$log" | tail -n 1)"
  else
    tail -n 60 "$log"
    echo "fuzz target $fuzzer failed (log: $log)"
    return 1
  fi
}

# Each target runs on one core for its bounded time: as many at once as
# there are cores.
run_fuzzers() {
  local fuzzer failed=0
  local running=()
  while read -r fuzzer; do
    [ -n "$fuzzer" ] || continue
    run_fuzzer "$fuzzer" &
    running+=($!)
    if [ ${#running[@]} -ge "$jobs" ]; then
      wait "${running[0]}" || failed=1
      running=("${running[@]:1}")
    fi
  done < build/fuzz/fuzz-targets.txt
  for pid in "${running[@]}"; do
    wait "$pid" || failed=1
  done
  [ "$failed" -eq 0 ]
}

phase install install_packages
phase format bash scripts/format-check.sh
phase oracle fetch_oracle
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# Clones in other folders (CI) share the cache: paths are hashed relative.
export CCACHE_BASEDIR="$root"

phase "plain build" build_plain
phase "plain tests" plain_tests
phase "benchmarks" run_benchmarks
phase "asan build" build_asan
phase "asan tests" asan_tests
phase "tsan build" build_tsan
phase "tsan tests" tsan_tests
phase "fuzz build" build_fuzz
phase "fuzz runs" run_fuzzers

echo "== all test runs passed"
