#!/usr/bin/env bash
# Times tarvelin-cli's start-up against dos2unix's: --info on a two-line file (nothing is
# written, so only starting, reading and printing count), in one hyperfine run.
#   bench/startup.sh [path/to/tarvelin-cli]
set -euo pipefail

cd "$(dirname "$0")/.."
. bench/common.sh
cli=$(realpath "${1:-build/tarvelin-cli}")
require_tools hyperfine dos2unix

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'one\r\ntwo\r\n' >"$work/small.txt"

hyperfine -N --warmup 100 --runs "${RUNS:-2000}" --export-markdown "$work/table.md" \
  -n "tarvelin-cli --info" "$cli --info $work/small.txt" \
  -n "dos2unix -i" "dos2unix -i $work/small.txt"
cat "$work/table.md"
