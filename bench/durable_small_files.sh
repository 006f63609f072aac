#!/usr/bin/env bash
# 10,000 small DOS files (1 to 8 KiB) converted to Unix in place by one call, durably, against
# dos2unix on the same files, in one hyperfine run, each on fresh copies with the disk flushed
# before. Prints the times, files per second and the ratio of this one run.
#   bench/durable_small_files.sh [path/to/tarvelin-cli]
# The work folder is made beside tarvelin-cli (the build folder's disk); BENCH_DIR puts it
# elsewhere, FILES and RUNS change the number of files and of runs.
set -euo pipefail

cd "$(dirname "$0")/.."
cli=$(realpath "${1:-build-release/tarvelin-cli}")
files=${FILES:-10000}
runs=${RUNS:-5}
for tool in hyperfine dos2unix perl python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

parent=${BENCH_DIR:-$(dirname "$cli")}
work=$(mktemp -d "$parent/bench-small.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir "$work/source"
perl -e '
  srand(7);
  my @chars = (" ", "a" .. "z", "0" .. "9");
  for my $i (1 .. $ARGV[1]) {
    my $size = 1024 + int(rand(7 * 1024));
    my $text = "";
    $text .= join("", map { $chars[rand @chars] } 1 .. 10 + int(rand(71))) . "\r\n"
      while length $text < $size;
    open(my $out, ">", sprintf("%s/f%05d.txt", $ARGV[0], $i)) or die;
    binmode $out;
    print $out $text;
  }
' "$work/source" "$files"

fresh="rm -rf $work/files && cp -r $work/source $work/files && sync"
hyperfine --warmup 1 --runs "$runs" --prepare "$fresh" \
  --command-name "tarvelin-cli --in-place" "$cli --quiet --in-place --from=dos --to=unix $work/files/*.txt" \
  --command-name dos2unix "dos2unix -q $work/files/*.txt" \
  --export-markdown "$work/times.md" --export-json "$work/times.json"
cat "$work/times.md"

python3 - "$work/times.json" "$files" <<'PY'
import json, sys
t = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
files = int(sys.argv[2])
cli, peer = t["tarvelin-cli --in-place"], t["dos2unix"]
print(f"files per second (medians): tarvelin-cli {files / cli:.0f}, dos2unix {files / peer:.0f}; "
      f"tarvelin-cli / dos2unix speed = {peer / cli:.2f}")
PY
