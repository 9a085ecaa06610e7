#!/bin/sh
# Builds the benchmarks in Release and runs the record-store benchmark.
# Usage: scripts/bench.sh [benchmark options, e.g. --benchmark_filter=GoTo]
# The build directory is build-release beside the sources unless BUILD_DIR is set.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$source_dir/build-release}
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=ON
cmake --build "$build_dir" -j2 --target bench_record_store make_synthetic_ledger
exec "$build_dir/bench/bench_record_store" "$@"
