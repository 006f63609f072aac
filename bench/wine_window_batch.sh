#!/usr/bin/env bash
# The Windows window against tarvelin-cli.exe under Wine: 1,000 Unix files of 4 KiB converted to
# DOS (PC) in place, the window listing them by Add and converting them by Start (and then
# closed), tarvelin-cli.exe given the folder's *.txt in cmd; and the window listing them by Add
# alone against dir /b listing them. Each is fresh Wine processes on fresh copies, all in one
# hyperfine run; the window is started by the end-to-end helper, which drives it, as cmd starts
# tarvelin-cli.exe. The window runs on Xvfb with openbox, in a Wine prefix of the script's own, so that its
# drawing costs what it costs on a display. Prints the times and the ratios.
#   bench/wine_window_batch.sh [build-win32]
# FILES and RUNS change the number of files and of runs; BENCH_DIR puts the work folder
# elsewhere than beside the build folder.
set -euo pipefail

cd "$(dirname "$0")/.."
. bench/common.sh
build=$(realpath "${1:-build-win32}")
files=${FILES:-1000}
runs=${RUNS:-5}
require_tools hyperfine xvfb-run openbox wine wineserver winepath python3

# On a display of its own first.
if [ -z "${TARVELIN_BENCH_ON_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    env TARVELIN_BENCH_ON_DISPLAY=1 "$0" "$@"
fi

make_work_folder "$build/tarvelin-cli.exe" window
export WINEPREFIX=$work/wine WINEARCH=win32 WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml="
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'WINEPREFIX=$work/wine wineserver -k 2>/dev/null; kill $wm 2>/dev/null; rm -rf "$work"' EXIT

wineboot -i >/dev/null 2>&1
# One server for every run: each program then starts as fast as the other.
wineserver -w
wineserver -p
# Unix to DOS (PC) in place: the style indices as the window stores them (see its settings).
key='HKLM\SOFTWARE\Brantwick\Tarvelin'
for value in "convertFrom $((0 ^ 0x5A17C3EA))" "convertTo $((2 ^ 0x5A17C3EA))" "testMode 0"; do
  set -- $value
  wine reg add "$key" /v "$1" /t REG_DWORD /d "$2" /f >/dev/null 2>&1
done

mkdir "$work/source"
python3 - "$work/source" "$files" <<'PY'
import sys
text = (b"x" * 63 + b"\n") * 64
for i in range(int(sys.argv[2])):
    with open("%s/f%05d.txt" % (sys.argv[1], i), "wb") as f:
        f.write(text)
PY

fresh="rm -rf $work/files && cp -r $work/source $work/files && sync"
window_w=$(winepath -w "$build/tarvelin.exe")
cli_w=$(winepath -w "$build/tarvelin-cli.exe")
folder_w=$(winepath -w "$work/files")
hyperfine ${HYPERFINE_OPTIONS:-} --warmup 1 --runs "$runs" --prepare "$fresh" \
  --command-name window \
  "wine $build/tarvelin_e2e_helper.exe convert-in-window '$window_w' '$folder_w'" \
  --command-name tarvelin-cli.exe \
  "cd $work/files && wine cmd /c '$cli_w' --quiet --in-place --from=unix --to=dos '*.txt'" \
  --command-name "window, Add only" \
  "wine $build/tarvelin_e2e_helper.exe list-in-window '$window_w' '$folder_w'" \
  --command-name "dir /b" "cd $work/files && wine cmd /c dir /b >/dev/null" \
  --export-markdown "$work/times.md" --export-json "$work/times.json"
cat "$work/times.md"

python3 - "$work/times.json" <<'PY'
import json, sys
t = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
print(f"window / tarvelin-cli.exe (medians): {t['window'] / t['tarvelin-cli.exe']:.2f}")
print(f"window, Add only / dir /b (medians): {t['window, Add only'] / t['dir /b']:.2f}")
PY
