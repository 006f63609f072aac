#!/usr/bin/env bash
# Sets up a Debian 12 machine for Tarvelin and then runs it or its tests.
#   scripts/dev.sh run [FILE...]   install what is missing, build, start the window
#   scripts/dev.sh test            install what is missing, check the formatting, build and run
#                                  every suite (release, sanitizers, Windows under Wine, fuzz)
#   scripts/dev.sh quick           install what is missing, one native build and its whole suite
set -euo pipefail

usage() {
  echo "usage: scripts/dev.sh run [FILE...] | test | quick" >&2
  exit 2
}

# The command is checked before anything is installed or built.
command=${1:-}
case "$command" in
  run) ;;
  test | quick) [ $# -eq 1 ] || usage ;;
  *) usage ;;
esac
shift

cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-liberation2 libglib2.0-dev shared-mime-info
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth xdotool openbox x11-utils x11-apps wmctrl python3 libxcb1-dev
  libwayland-dev wayland-protocols
  at-spi2-core python3-pyatspi dbus-daemon sway qt6-wayland hicolor-icon-theme
  dpkg-dev desktop-file-utils file libxml2-utils
  lintian help2man pandoc man-db appstream bash-completion
  hyperfine dos2unix time
  libacl1-dev libattr1-dev libeditorconfig-dev xfsprogs btrfs-progs e2fsprogs util-linux mount
  g++-mingw-w64-i686-posix wine wine32:i386 librsvg2-bin icoutils nsis zip
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    # wine32 is a 32-bit package: the machine must take i386 packages before the update.
    if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
      as_root dpkg --add-architecture i386
    fi
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

configure_and_build() {  # build-dir, extra cmake args...
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

run_suite() {  # build-dir, label
  echo "== tests: $2"
  ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 600
}

# Both programs, their tests and the release files built for 32-bit Windows, the tests run under
# Wine in a prefix of their own that is thrown away afterwards (the end-to-end tests make theirs).
run_windows_tests() {
  configure_and_build build-win32 -DTARVELIN_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake"
  local scratch status=0
  scratch=$(mktemp -d)
  WINEPREFIX="$scratch/wine" run_suite build-win32 "32-bit Windows build under Wine" || status=$?
  WINEPREFIX="$scratch/wine" wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
  return "$status"
}

# Every tracked C++ file as the repository's .clang-format lays it out.
check_format() {
  echo "== clang-format"
  local files=()
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git -C "$root" ls-files '*.cpp' '*.h')
  else
    mapfile -t files < <(find src tests bench fuzz -name '*.cpp' -o -name '*.h')
  fi
  clang-format --dry-run -Werror "${files[@]}"
}

run_native_tests() {
  configure_and_build build -DTARVELIN_WERROR=ON -DTARVELIN_BENCH=ON
  run_suite build "release build, warnings as errors"
}

run_tests() {
  check_format
  run_native_tests

  configure_and_build build-asan -DTARVELIN_WERROR=ON -DCMAKE_BUILD_TYPE=Debug \
    -DTARVELIN_SANITIZE=address,undefined
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_suite build-asan "AddressSanitizer + UBSan"

  # Threaded code: every suite, the window's too (its tests bring a suppression file for Qt).
  configure_and_build build-tsan -DTARVELIN_WERROR=ON -DCMAKE_BUILD_TYPE=Debug \
    -DTARVELIN_SANITIZE=thread
  TSAN_OPTIONS=halt_on_error=1 run_suite build-tsan "ThreadSanitizer"

  run_windows_tests

  CC=clang CXX=clang++ configure_and_build build-fuzz -DTARVELIN_FUZZ=ON -DTARVELIN_QT=OFF \
    -DTARVELIN_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
  echo "== fuzz: fast path against the byte rules (bounded)"
  mkdir -p build-fuzz/corpus
  build-fuzz/fuzz_filters -max_total_time=30 -max_len=4096 build-fuzz/corpus "$root/fuzz/corpus"
}

install_missing
case "$command" in
  run)
    configure_and_build build
    exec build/tarvelin "$@"
    ;;
  test) run_tests ;;
  quick) run_native_tests ;;
esac
