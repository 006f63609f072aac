#!/usr/bin/env bash
# CPU time (user + system) of tarvelin-cli converting one large DOS file to Unix in place,
# against the streaming path on the same text: tarvelin-cli reading it from a pipe and writing to
# a file, and to /dev/null. The ways take turns, ROUNDS times (each in place on a fresh copy,
# the disk flushed before every run), and each process's own times are read by GNU time, so that
# the pipe's writer is not counted. Prints every run, the medians and their ratios.
#   bench/big_file_cpu.sh [path/to/tarvelin-cli]
# The work folder is made beside tarvelin-cli (the build folder's disk); BENCH_DIR puts it
# elsewhere, SIZE_MIB (default 4096) and ROUNDS (default 3) change the size and the rounds. It
# needs room for three times the size.
set -euo pipefail

cd "$(dirname "$0")/.."
. bench/common.sh
cli=$(realpath "${1:-build-release/tarvelin-cli}")
size_mib=${SIZE_MIB:-4096}
rounds=${ROUNDS:-3}
require_tools /usr/bin/time perl python3

make_work_folder "$cli" cpu
write_dos_text "$size_mib" "$work/source.txt"

cpu() {  # label, input, output, command...: appends the command's times to $work/times
  local label=$1 in=$2 out=$3
  shift 3
  /usr/bin/time -f "$label %U %S %e %M" -a -o "$work/times" "$@" <"$in" >"$out"
}

# Each run starts from the same state: a fresh copy of the text, flushed and in the page cache,
# and nothing else of this script's there (the source's pages are dropped), so that every run
# finds as much free memory as the others: a run that must first reclaim memory is charged for it.
fresh() {
  rm -f "$work/file.txt" "$work/out.txt" && cp "$work/source.txt" "$work/file.txt" && sync
  dd if="$work/source.txt" iflag=nocache count=0 status=none
}
for ((round = 1; round <= rounds; round++)); do
  fresh
  cpu in-place /dev/null /dev/null "$cli" --quiet --in-place --from=dos --to=unix "$work/file.txt"
  fresh
  cpu pipe-to-file <(cat "$work/file.txt") "$work/out.txt" "$cli" --from=dos --to=unix -
  fresh
  cpu pipe-to-null <(cat "$work/file.txt") /dev/null "$cli" --from=dos --to=unix -
done

python3 - "$work/times" "$size_mib" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    label, user, system, wall, peak = line.split()
    runs.setdefault(label, []).append((float(user) + float(system), float(user), float(system),
                                       float(wall), int(peak)))
print(f"{sys.argv[2]} MiB DOS text to Unix: CPU s (user + system), per run")
for label, times in runs.items():
    print(f"  {label:13} " + "  ".join(f"{t[0]:.2f} ({t[1]:.2f} + {t[2]:.2f})" for t in times) +
          f"   median {statistics.median(t[0] for t in times):.2f} s,"
          f" wall {statistics.median(t[3] for t in times):.2f} s,"
          f" peak {max(t[4] for t in times) // 1024} MiB")
cpu = {label: statistics.median(t[0] for t in times) for label, times in runs.items()}
print(f"median ratios: in place / pipe to a file = {cpu['in-place'] / cpu['pipe-to-file']:.2f}, "
      f"in place / pipe to /dev/null = {cpu['in-place'] / cpu['pipe-to-null']:.2f}")
PY
