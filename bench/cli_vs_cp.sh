#!/usr/bin/env bash
# Times tarvelin-cli --in-place (DOS to Unix) on a 256 MiB DOS text file against cp of the same
# file and dos2unix, each run on a fresh copy, and measures tarvelin-cli's peak memory.
#   bench/cli_vs_cp.sh [path/to/tarvelin-cli]
# The work folder is made inside the build folder (the same disk for every copy); set
# BENCH_DIR to put it elsewhere.
set -euo pipefail

cd "$(dirname "$0")/.."
. bench/common.sh
cli=$(realpath "${1:-build/tarvelin-cli}")
size_mib=${SIZE_MIB:-256}
runs=${RUNS:-10}
require_tools hyperfine dos2unix /usr/bin/time perl

make_work_folder "$cli" cli

echo "generating a ${size_mib} MiB DOS file..."
write_dos_text "$size_mib" "$work/source.txt"
ls -l "$work/source.txt"

# sync in --prepare so that no run pays for the previous one's write-back.
fresh="cp $work/source.txt $work/file.txt && rm -f $work/copy.txt && sync"
hyperfine --warmup 2 --runs "$runs" --prepare "$fresh" \
  --command-name cp "cp $work/file.txt $work/copy.txt" \
  --command-name "tarvelin-cli --in-place" "$cli --quiet --in-place --from=dos --to=unix $work/file.txt" \
  --command-name dos2unix "dos2unix -q $work/file.txt" \
  --export-markdown "$work/times.md"
cat "$work/times.md"

eval "$fresh"
/usr/bin/time -v "$cli" --quiet --in-place --from=dos --to=unix "$work/file.txt" 2>"$work/time.txt"
peak_kib=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
input=$(stat -c %s "$work/source.txt")
output=$(stat -c %s "$work/file.txt")
budget_kib=$(((input + output) / 1024 + 32 * 1024))
echo "peak RSS: $((peak_kib / 1024)) MiB (input $((input >> 20)) MiB + output $((output >> 20)) MiB + 32 MiB = $((budget_kib / 1024)) MiB allowed)"
