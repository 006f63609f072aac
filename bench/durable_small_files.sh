#!/usr/bin/env bash
# 10,000 small DOS files (1 to 8 KiB) converted to Unix by one call, durably, in place against
# dos2unix and in test mode against dos2unix -n (into new outputs, and over the outputs of a run
# before), on the same files, in one hyperfine run, each on fresh copies with the disk flushed
# before. Prints the times, files per second and the ratios of this one run.
#   bench/durable_small_files.sh [path/to/tarvelin-cli]
# The work folder is made beside tarvelin-cli (the build folder's disk); BENCH_DIR puts it
# elsewhere, FILES and RUNS change the number of files and of runs.
set -euo pipefail

cd "$(dirname "$0")/.."
. bench/common.sh
cli=$(realpath "${1:-build-release/tarvelin-cli}")
files=${FILES:-10000}
runs=${RUNS:-5}
require_tools hyperfine dos2unix perl python3

make_work_folder "$cli" small

mkdir "$work/source"
write_small_dos_files "$work/source" "$files"

# Names relative to the folder, so that 100,000 of them fit on one command line. dos2unix -n
# takes an input and an output name per file: xargs hands them over 1,000 pairs at a time.
(cd "$work/source" && for f in *.txt; do printf '%s\n%s\n' "$f" "$f.out"; done) >"$work/pairs"
fresh="rm -rf $work/files && cp -r $work/source $work/files && sync"
in="cd $work/files &&"
test_mode="$cli --quiet --from=dos --to=unix *.txt"
peer="xargs -n 2000 -a $work/pairs dos2unix -q -n"
# Each command has its own preparation: the runs over existing outputs find those of a run before.
hyperfine --warmup 1 --runs "$runs" \
  --prepare "$fresh" --prepare "$fresh" --prepare "$fresh" --prepare "$fresh" \
  --prepare "$fresh && $in $test_mode && sync" --prepare "$fresh && $in $peer && sync" \
  --command-name "tarvelin-cli --in-place" "$in $cli --quiet --in-place --from=dos --to=unix *.txt" \
  --command-name dos2unix "$in dos2unix -q *.txt" \
  --command-name "tarvelin-cli (test mode)" "$in $test_mode" \
  --command-name "dos2unix -n" "$in $peer" \
  --command-name "tarvelin-cli (test mode, over outputs)" "$in $test_mode" \
  --command-name "dos2unix -n (over outputs)" "$in $peer" \
  --export-markdown "$work/times.md" --export-json "$work/times.json"
cat "$work/times.md"

python3 - "$work/times.json" "$files" <<'PY'
import json, sys
t = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
files = int(sys.argv[2])
for cli, peer in (("tarvelin-cli --in-place", "dos2unix"), ("tarvelin-cli (test mode)", "dos2unix -n"),
                  ("tarvelin-cli (test mode, over outputs)", "dos2unix -n (over outputs)")):
    print(f"files per second (medians): {cli} {files / t[cli]:.0f}, {peer} {files / t[peer]:.0f}; "
          f"speed ratio = {t[peer] / t[cli]:.2f}")
PY
