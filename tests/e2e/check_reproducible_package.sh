#!/usr/bin/env bash
# Builds the Debian packages twice, a while apart, with the manual pages made anew and every
# installed file's time changed in between, and checks that both builds are the same bytes:
# every date in them is the changelog's.
#   check_reproducible_package.sh CPACK CMAKE BUILD-DIR
set -euo pipefail
cpack=$1 cmake=$2 build=$3

for tool in help2man pandoc dpkg-parsechangelog; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build_packages() {  # folder
  "$cpack" --config "$build/CPackConfig.cmake" -B "$1" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
}

build_packages "$work/first"
sleep 1.1
# Made again now: the manual pages, and the programs' times as a rebuild would leave them.
rm -f "$build"/packaging/debian/*.1 "$build"/packaging/debian/*.1.gz
"$cmake" --build "$build" --target debian_files >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; exit 1; }
find "$build" -maxdepth 1 -type f -perm -u+x -exec touch {} +
build_packages "$work/second"

count=0
for deb in "$work"/first/*.deb; do
  name=$(basename "$deb")
  cmp "$deb" "$work/second/$name" || { echo "$name differs between two builds"; exit 1; }
  count=$((count + 1))
done
[ "$count" -eq 2 ] || { echo "expected two packages, found $count"; exit 1; }
echo "reproducible: $(cd "$work/first" && ls ./*.deb | tr '\n' ' ')"
