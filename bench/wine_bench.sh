#!/usr/bin/env bash
# Runs the engine benchmark as a 32-bit Windows program under Wine, for figures beside the
# native ones:   bench/wine_bench.sh [engine_bench options]
# Google Benchmark comes from Debian's source package, fetched once with apt-get source into the
# build folder, through lists of its own so that the machine's apt setup is left alone.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-win32-bench

source_tree() {
  ls -d "$build"/apt/benchmark-*/ 2>/dev/null | head -n 1
}

if [ -z "$(source_tree)" ]; then
  apt=$build/apt
  mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial"
  # The machine's own Debian entries, asking for sources instead of binaries.
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt/parts/src.sources"
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$apt/parts/src.list"
  fi
  opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/parts"
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  apt-get "${opts[@]}" update -qq
  (cd "$apt" && apt-get "${opts[@]}" source -qq benchmark)
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTARVELIN_TESTS=OFF -DTARVELIN_BENCH=ON -DTARVELIN_BENCHMARK_SOURCE="$(source_tree)" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake" >/dev/null
cmake --build "$build" --target engine_bench
exec "$root/scripts/wine-run.sh" --home="$build" "$build/engine_bench.exe" "$@"
