#!/usr/bin/env bash
# One 256 MiB DOS file converted to Unix in place, durably, against a durable copy of the same
# file (dd with conv=fsync) and against dos2unix, in one hyperfine run, each on a fresh copy
# with the disk flushed before. Prints the times and the ratios of this one run.
#   bench/durable_big_file.sh [path/to/tarvelin-cli]
# The work folder is made beside tarvelin-cli (the build folder's disk); BENCH_DIR puts it
# elsewhere, SIZE_MIB and RUNS change the size and the number of runs.
set -euo pipefail

cd "$(dirname "$0")/.."
. bench/common.sh
cli=$(realpath "${1:-build-release/tarvelin-cli}")
size_mib=${SIZE_MIB:-256}
runs=${RUNS:-10}
require_tools hyperfine dos2unix perl python3

make_work_folder "$cli" durable

write_dos_text "$size_mib" "$work/source.txt"

fresh="cp $work/source.txt $work/file.txt && rm -f $work/copy.txt && sync"
hyperfine --warmup 1 --runs "$runs" --prepare "$fresh" \
  --command-name "dd conv=fsync" "dd if=$work/file.txt of=$work/copy.txt bs=4M conv=fsync status=none" \
  --command-name "tarvelin-cli --in-place" "$cli --quiet --in-place --from=dos --to=unix $work/file.txt" \
  --command-name dos2unix "dos2unix -q $work/file.txt" \
  --export-markdown "$work/times.md" --export-json "$work/times.json"
cat "$work/times.md"

python3 - "$work/times.json" <<'PY'
import json, sys
t = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
cli = t["tarvelin-cli --in-place"]
print(f"median ratios: tarvelin-cli / dd conv=fsync = {cli / t['dd conv=fsync']:.2f}, "
      f"dos2unix / tarvelin-cli = {t['dos2unix'] / cli:.1f}")
PY
