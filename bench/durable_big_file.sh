#!/usr/bin/env bash
# One 256 MiB DOS file converted to Unix in place, durably, against a durable copy of the same
# file (dd with conv=fsync) and against dos2unix, in one hyperfine run, each on a fresh copy
# with the disk flushed before. Prints the times and the ratios of this one run.
#   bench/durable_big_file.sh [path/to/tarvelin-cli]
# The work folder is made beside tarvelin-cli (the build folder's disk); BENCH_DIR puts it
# elsewhere, SIZE_MIB and RUNS change the size and the number of runs.
set -euo pipefail

cd "$(dirname "$0")/.."
cli=$(realpath "${1:-build-release/tarvelin-cli}")
size_mib=${SIZE_MIB:-256}
runs=${RUNS:-10}
for tool in hyperfine dos2unix perl python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

parent=${BENCH_DIR:-$(dirname "$cli")}
work=$(mktemp -d "$parent/bench-durable.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Lines of 10 to 80 printable bytes, each ending in CR LF, from a fixed seed: one MiB of them,
# repeated (a line may run across the seam; every line break is still CR LF).
perl -e '
  srand(42);
  my @chars = (" ", "a" .. "z", "A" .. "Z", "0" .. "9", ",", ".");
  my $block = "";
  while (length $block < 1 << 20) {
    $block .= join("", map { $chars[rand @chars] } 1 .. 10 + int(rand(71))) . "\r\n";
  }
  $block = substr($block, 0, 1 << 20);
  $block =~ s/\r$/x/;
  print $block x $ARGV[0];
' "$size_mib" >"$work/source.txt"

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
