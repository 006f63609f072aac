#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks what a user gets from it: the layout
# the manual lookup relies on, the desktop entry and icon, dependencies found, programs that run.
#   check_package.sh CPACK BUILD-DIR SOURCE-DIR
set -euo pipefail
cpack=$1 build=$2 source=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cpack" --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(echo "$work"/*.deb)

listing=$(dpkg-deb -c "$deb")
for entry in "./usr/bin/tarvelin -> ../lib/tarvelin/tarvelin" ./usr/bin/tarvelin-cli \
  ./usr/lib/tarvelin/tarvelin ./usr/lib/tarvelin/tarvelin.txt \
  ./usr/share/applications/tarvelin.desktop ./usr/share/icons/hicolor/scalable/apps/tarvelin.svg; do
  grep -qF -- " $entry" <<<"$listing" || { echo "not in the package: $entry"; exit 1; }
done
if grep -q "/usr/bin/.*\.txt" <<<"$listing"; then
  echo "a text file in bin/"; exit 1
fi
depends=$(dpkg-deb -f "$deb" Depends)
grep -q "libqt6widgets6" <<<"$depends" || { echo "no Qt dependency found: $depends"; exit 1; }

root="$work/root"
dpkg-deb -x "$deb" "$root"
cmp "$root/usr/lib/tarvelin/tarvelin.txt" "$source/docs/tarvelin.txt"
desktop-file-validate "$root/usr/share/applications/tarvelin.desktop"
grep -qx "Exec=tarvelin %F" "$root/usr/share/applications/tarvelin.desktop"
xmllint --noout "$root/usr/share/icons/hicolor/scalable/apps/tarvelin.svg"
"$root/usr/bin/tarvelin-cli" --version >/dev/null
echo "package ok: $(basename "$deb")"
