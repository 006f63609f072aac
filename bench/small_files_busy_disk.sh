#!/usr/bin/env bash
# 10,000 small DOS files converted in place, alone and right after another process left
# 1,500 MiB written but not yet on the disk, on a journaled ext4 image whose writes are limited to
# 100 MB/s (the block layer's throttle on its loop device). A program that flushes the whole file
# system waits for the other's data; one that flushes only its own files should not. One
# hyperfine run, dos2unix beside it; prints the ratios of this run.
#   bench/small_files_busy_disk.sh [path/to/tarvelin-cli]
# Needs root and loop devices. FILES, BUSY_MIB, LIMIT_MBS and RUNS change the sizes and runs.
set -euo pipefail

cd "$(dirname "$0")/.."
. bench/common.sh
cli=$(realpath "${1:-build-release/tarvelin-cli}")
files=${FILES:-10000}
busy=${BUSY_MIB:-1500}
limit=${LIMIT_MBS:-100}
runs=${RUNS:-3}
require_tools hyperfine dos2unix perl python3 losetup mkfs.ext4
[ "$(id -u)" -eq 0 ] || { echo "needs root for the loop device and its throttle" >&2; exit 1; }
throttle=/sys/fs/cgroup/blkio/blkio.throttle.write_bps_device
[ -w "$throttle" ] || { echo "no block-layer throttle at $throttle" >&2; exit 1; }

scratch=$(mktemp -d "${BENCH_DIR:-$(dirname "$cli")}/bench-busy.XXXXXX")
device=""
numbers=""
cleanup() {
  [ -n "$numbers" ] && echo "$numbers 0" >"$throttle"
  mountpoint -q "$scratch/mnt" && umount "$scratch/mnt"
  [ -n "$device" ] && losetup -d "$device"
  rm -rf "$scratch"
}
trap cleanup EXIT

truncate -s $(( busy * 2 + 1024 ))M "$scratch/disk.img"
device=$(losetup -f --show "$scratch/disk.img")
mkfs.ext4 -q -F "$device"
mkdir "$scratch/mnt"
mount "$device" "$scratch/mnt"
numbers=$(printf '%d:%d' "0x$(stat -c %t "$device")" "0x$(stat -c %T "$device")")
echo "$numbers $(( limit * 1000 * 1000 ))" >"$throttle"

work="$scratch/mnt"
mkdir "$work/source"
write_small_dos_files "$work/source" "$files"

fresh="rm -rf $work/files $work/other && cp -r $work/source $work/files && sync"
# The other program's data: written, in memory, not yet on the disk.
other="dd if=/dev/zero of=$work/other bs=1M count=$busy status=none"
in="cd $work/files &&"
hyperfine --warmup 1 --runs "$runs" \
  --prepare "$fresh" --prepare "$fresh && $other" --prepare "$fresh" --prepare "$fresh && $other" \
  --command-name "tarvelin-cli --in-place, alone" "$in $cli --quiet --in-place --from=dos --to=unix *.txt" \
  --command-name "tarvelin-cli --in-place, $busy MiB unwritten" "$in $cli --quiet --in-place --from=dos --to=unix *.txt" \
  --command-name "dos2unix, alone" "$in dos2unix -q *.txt" \
  --command-name "dos2unix, $busy MiB unwritten" "$in dos2unix -q *.txt" \
  --export-markdown "$scratch/times.md" --export-json "$scratch/times.json"
cat "$scratch/times.md"

python3 - "$scratch/times.json" <<'PY'
import json, sys
t = [r["median"] for r in json.load(open(sys.argv[1]))["results"]]
print(f"with the other's data unwritten, times its time alone (medians): "
      f"tarvelin-cli {t[1] / t[0]:.2f}, dos2unix {t[3] / t[2]:.2f}")
PY
