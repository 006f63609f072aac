#!/usr/bin/env bash
# tarvelin-cli over a tree against the tools a repository's user has at hand: --check against
# `git ls-files --eol` (which only shows), and --recursive in place against find | xargs
# tarvelin-cli, over a copy of /usr/include made a git repository.
#   bench/cli_tree.sh [TARVELIN-CLI] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
cli=$(realpath "${1:-build-release/tarvelin-cli}")
runs=${2:-5}
require_tools hyperfine git
make_work_folder "$cli" tree

cp -r /usr/include "$work/include"
cd "$work/include"
git init -q && git add -A && git -c user.name=bench -c user.email=bench@example.com commit -qm tree
echo "$(git ls-files | wc -l) files, $(du -sh --exclude=.git . | cut -f1); load: $(cut -d' ' -f1-3 /proc/loadavg)"

# --check exits 1 where a file is not in the style, which some headers are not.
hyperfine --warmup 1 --runs "$runs" -i \
  -n "git ls-files --eol" "git ls-files --eol >/dev/null" \
  -n "tarvelin-cli --check -r" "$cli --check --to=lf -r . >/dev/null" \
  -n "tarvelin-cli --check --files0-from" "git ls-files -z | $cli --check --to=lf --files0-from=- >/dev/null"

hyperfine --warmup 1 --runs "$runs" \
  -n "find | xargs tarvelin-cli -i" \
  "find . -path ./.git -prune -o -type f -print0 | xargs -0 $cli -q -i --from=any --to=lf" \
  -n "tarvelin-cli -r -i" "$cli -q -r -i --from=any --to=lf ."
