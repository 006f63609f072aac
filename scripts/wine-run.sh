#!/usr/bin/env bash
# Runs a Windows program under Wine, headless and quiet, passing its exit status through. It is
# the cross build's CMAKE_CROSSCOMPILING_EMULATOR, so ctest and test discovery come through here.
#   wine-run.sh [--home=DIR] PROGRAM.exe [ARGUMENTS...]
# The prefix is $WINEPREFIX when the caller set one (scripts/dev.sh makes a throw-away one per
# test run); otherwise DIR/wine-prefix (the cross build passes its build folder), made once.
set -euo pipefail

home=$PWD
if [[ "${1:-}" == --home=* ]]; then
  home=${1#--home=}
  shift
fi

export WINEDEBUG=-all
# Wine turns Windows names into Unix ones through the locale's character set: only UTF-8 holds
# every name the tests make.
export LC_ALL=C.UTF-8
export WINEARCH=win32
# No Mono or Gecko: nothing here needs them, and their installers would ask for a window.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX=${WINEPREFIX:-$home/wine-prefix}
mkdir -p "$WINEPREFIX"

# Parallel callers take turns here: Wine must not create one prefix twice at once, and only one
# of them may start the server.
(
  flock 9
  if [ ! -f "$WINEPREFIX/.tarvelin-headless" ]; then
    wineboot -i </dev/null >/dev/null 2>&1 9>&-
    # Windows without a display: the tests make windows and drive them by messages alone. The
    # desktop that the first start made without a driver ends with its server, which saves the
    # setting as it goes, so that the next server's desktop has the driver.
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1 9>&-
    wineserver -w </dev/null >/dev/null 2>&1 9>&- || true
    touch "$WINEPREFIX/.tarvelin-headless"
  fi
  # A server that outlives each program by half a minute spares every test Wine's start-up
  # (about three seconds); when one already runs for this prefix the call fails at once. A new
  # server's first program starts Wine's background services, which inherit its output and
  # live as long as the server: start them from a program whose output is nobody's, or ctest
  # would wait for them on the test's pipe. None of them may keep the lock either.
  if wineserver -p30 </dev/null >/dev/null 2>&1 9>&-; then
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX.lock"

exec wine "$@"
