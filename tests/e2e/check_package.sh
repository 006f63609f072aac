#!/usr/bin/env bash
# Builds the Debian packages from a build folder and checks what a user gets from them: two
# packages, tarvelin-cli depending on nothing but what it links and tarvelin (the window), that
# lintian accepts without errors or warnings, the layout the manual lookup relies on, the
# desktop entry, icon and AppStream description, the manual pages, the licence, dependencies
# found, programs that run, and tarvelin-cli's completion as bash runs it.
#   check_package.sh CPACK BUILD-DIR SOURCE-DIR
set -euo pipefail
cpack=$1 build=$2 source=$3

# What the package and this check are made with; scripts/dev.sh installs all of it. Without one
# the check is skipped (77), not failed.
for tool in lintian appstreamcli desktop-file-validate help2man pandoc man pkg-config xmllint; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Built by someone whose umask keeps everything private: the package still has Debian's modes.
(umask 077 && "$cpack" --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; exit 1; }
fail() { echo "$*"; exit 1; }
cli_deb=$(echo "$work"/tarvelin-cli_*.deb)
window_deb=$(echo "$work"/tarvelin_*.deb)
[ -f "$cli_deb" ] && [ -f "$window_deb" ] || fail "not two packages: $(ls "$work")"

# Informational tags (hardening flags, the manual kept beside the program) are not failures.
lintian --allow-root --fail-on error,warning "$cli_deb" "$window_deb" ||
  fail "lintian reports errors or warnings"

completions=$(pkg-config --variable=completionsdir bash-completion)
check_listing() {  # package, entries...
  local listing
  listing=$(dpkg-deb -c "$1")
  shift
  for entry in "$@"; do
    grep -qF -- " $entry" <<<"$listing" || fail "not in the package: $entry"
  done
  if grep -q "/usr/bin/.*\.txt" <<<"$listing"; then fail "a text file in bin/"; fi
}
check_listing "$cli_deb" ./usr/bin/tarvelin-cli ./usr/share/man/man1/tarvelin-cli.1.gz \
  ./usr/share/doc/tarvelin-cli/copyright ./usr/share/doc/tarvelin-cli/changelog.gz \
  ".$completions/tarvelin-cli"
check_listing "$window_deb" "./usr/bin/tarvelin -> ../lib/tarvelin/tarvelin" \
  ./usr/lib/tarvelin/tarvelin ./usr/lib/tarvelin/tarvelin.txt \
  ./usr/share/applications/tarvelin.desktop ./usr/share/icons/hicolor/scalable/apps/tarvelin.svg \
  ./usr/share/metainfo/com.example.brantwick.tarvelin.metainfo.xml \
  ./usr/share/man/man1/tarvelin.1.gz \
  ./usr/share/doc/tarvelin/copyright ./usr/share/doc/tarvelin/changelog.gz
dpkg-deb -c "$window_deb" | grep -q "tarvelin-cli" && fail "tarvelin-cli's files in the window's package"
depends=$(dpkg-deb -f "$window_deb" Depends)
grep -q "libqt6widgets6" <<<"$depends" || fail "no Qt dependency found: $depends"
grep -qw "hicolor-icon-theme" <<<"$depends" || fail "the icon's theme is not a dependency: $depends"
recommends=$(dpkg-deb -f "$window_deb" Recommends)
grep -qw "qt6-wayland" <<<"$recommends" || fail "Qt's Wayland platform is not recommended"
# The command-line program links the C library and libeditorconfig, and nothing of a desktop.
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
grep -q "libc6" <<<"$cli_depends" || fail "no C library dependency found: $cli_depends"
if grep -Eq "qt|glib|libx|libstdc|tarvelin" <<<"$cli_depends"; then
  fail "tarvelin-cli depends on more than it links: $cli_depends"
fi

root="$work/root"
dpkg-deb -x "$cli_deb" "$root"
dpkg-deb -x "$window_deb" "$root"
cmp "$root/usr/lib/tarvelin/tarvelin.txt" "$source/docs/tarvelin.txt"
desktop-file-validate "$root/usr/share/applications/tarvelin.desktop"
grep -qx "Exec=tarvelin %F" "$root/usr/share/applications/tarvelin.desktop"
xmllint --noout "$root/usr/share/icons/hicolor/scalable/apps/tarvelin.svg"
# The tree, so that the description's launchable is checked against the installed entry.
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml ||
  fail "AppStream description refused"
appstreamcli validate-tree --no-net "$root" || fail "AppStream tree refused"
"$root/usr/bin/tarvelin-cli" --version >/dev/null

# The stand-alone licence paragraph of the copyright file, unfolded, is LICENSE's text.
awk 'on { print } prev == "" && $0 == "License: Expat" { on = 1 } { prev = $0 }' \
  "$root/usr/share/doc/tarvelin-cli/copyright" | sed 's/^ //; s/^\.$//' >"$work/licence"
sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" | cmp - "$work/licence" ||
  fail "the copyright file's licence differs from LICENSE"

# The manual pages render without a complaint and name what they are about.
for page in tarvelin tarvelin-cli; do
  text=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man1/$page.1.gz" 2>"$work/man.err")
  [ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "$page(1) does not render cleanly"; }
  grep -q "^ *$page - convert the line breaks" <<<"$text" || fail "$page(1) has no NAME line"
done
man -l "$root/usr/share/man/man1/tarvelin-cli.1.gz" 2>/dev/null | grep -q -- "--in-place" ||
  fail "tarvelin-cli(1) does not describe the options"

# Completion as bash-completion runs it, in a folder with two files.
mkdir "$work/files" && touch "$work/files/notes.txt" "$work/files/nothing.log"
complete_line() {
  (cd "$work/files" && bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    # The words as bash hands them over: split at blanks, and "=" a word of its own.
    read -ra typed <<<"$2"
    [[ $2 == *" " ]] && typed+=("")
    COMP_WORDS=()
    for word in "${typed[@]}"; do
      if [[ $word == *=* ]]; then COMP_WORDS+=("${word%%=*}" = "${word#*=}"); else COMP_WORDS+=("$word"); fi
    done
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$2 COMP_POINT=${#2}
    _tarvelin_cli 2>/dev/null
    printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " "' _ "$root$completions/tarvelin-cli" "$1")
}
while IFS='|' read -r line expected; do
  got=$(complete_line "$line")
  [ "$got" = "$expected" ] || fail "completing '$line' gave '$got' instead of '$expected'"
done <<'EOF'
tarvelin-cli --fr|--from=
tarvelin-cli --from=|any auto cr crlf dos lf mac unix
tarvelin-cli --to=d|dos
tarvelin-cli --to=c|cr crlf
tarvelin-cli -t |cr crlf dos lf mac unix
tarvelin-cli --ch|--check
tarvelin-cli --files0-from=no|notes.txt nothing.log
tarvelin-cli --backup no|notes.txt nothing.log
tarvelin-cli --backup=|
tarvelin-cli --in|--in-place --info
tarvelin-cli --k|--keep-date
tarvelin-cli no|notes.txt nothing.log
tarvelin-cli -i --from=dos n|notes.txt nothing.log
tarvelin-cli -- --i|
tarvelin-cli -- no|notes.txt nothing.log
EOF
echo "packages ok: $(basename "$cli_deb") $(basename "$window_deb")"
