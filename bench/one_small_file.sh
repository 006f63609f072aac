#!/usr/bin/env bash
# One 1 KiB DOS file converted to Unix in place, by tarvelin-cli (durably) and by dos2unix, each
# on a fresh copy, in one hyperfine run, and 1,000 such files one process per file, as
# `find -exec ... \;` would. Prints the times of this run.
#   bench/one_small_file.sh [path/to/tarvelin-cli]
# The work folder is made beside tarvelin-cli (the build folder's disk); BENCH_DIR puts it
# elsewhere, RUNS changes the number of runs.
set -euo pipefail

cd "$(dirname "$0")/.."
. bench/common.sh
cli=$(realpath "${1:-build-release/tarvelin-cli}")
require_tools hyperfine dos2unix perl
make_work_folder "$cli" one

perl -e 'print substr("a line of text in DOS style, as a small file has it\r\n" x 20, 0, 1022), "\r\n"' \
  >"$work/source.txt"
mkdir "$work/many"
for i in $(seq 1000); do cp "$work/source.txt" "$work/many/f$i.txt"; done
cp -r "$work/many" "$work/many-source"

hyperfine -N --warmup 20 --runs "${RUNS:-500}" --prepare "cp $work/source.txt $work/f.txt" \
  -n "tarvelin-cli --in-place, one 1 KiB file" "$cli --in-place --from=dos --to=unix $work/f.txt" \
  -n "dos2unix, one 1 KiB file" "dos2unix -q $work/f.txt" \
  --export-markdown "$work/one.md"
hyperfine --warmup 1 --runs "${MANY_RUNS:-5}" \
  --prepare "rm -rf $work/many && cp -r $work/many-source $work/many && sync" \
  -n "tarvelin-cli --in-place, 1,000 files, one process each" \
  "find $work/many -name '*.txt' -exec $cli --in-place --from=dos --to=unix {} \\;" \
  -n "dos2unix, 1,000 files, one process each" \
  "find $work/many -name '*.txt' -exec dos2unix -q {} \\;" \
  --export-markdown "$work/many.md"
cat "$work/one.md" "$work/many.md"
