#!/usr/bin/env bash
# Deleting 100,000 selected entries of the window's list, on Xvfb's X platform, without and with
# a screen reader's accessibility bus (a listener of every object event stands in for the reader).
#   bench/list_delete.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: bench/list_delete.sh BUILD_DIR}" && pwd)
probe=$(cd "$(dirname "$0")/../tests/support" && pwd)/atspi_probe.py
bench="$build/ListEditBench"
[ -x "$bench" ] || { echo "no $bench: configure with -DTARVELIN_BENCH=ON" >&2; exit 1; }

export QT_QPA_PLATFORM=xcb
echo "== without accessibility"
xvfb-run -a -s "-screen 0 1024x768x24" env -u DBUS_SESSION_BUS_ADDRESS "$bench"
echo "== with a screen reader's bus"
xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately & launcher=$!
  /usr/bin/python3 "$1" listen 0 >/dev/null & listener=$!
  sleep 1
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$2"
  kill "$listener" "$launcher"' bash "$probe" "$bench"
