#!/usr/bin/env bash
# A power cut during and right after a conversion, on small loop-mounted images of ext4 (with
# noauto_da_alloc, which writes nothing out early at a rename), XFS and btrfs. The raw device is
# copied as it stands at that moment, without a sync or an unmount first: reading it with
# O_DIRECT gives exactly what reached the device. The copy is then mounted, as the machine would
# mount its disk after the cut, and the file must hold its old content or all of the new, and
# the new once tarvelin-cli has reported success. The same runs go through bindfs (FUSE, whose
# flushes of the whole file system and of folders do not reach the disk below), a batch of 1,000
# files is cut at random moments, and a run whose flushes succeed without flushing must be
# caught. ext4 commits its journal only every 300 s here, so that nothing but the program's own
# flushes puts its work on the disk.
#   tests/engine/io/power_cut_test.sh path/to/tarvelin-cli-paused
# Needs root and loop devices; exits 77 (skipped) where they are missing.
set -euo pipefail

cli=$(realpath "$1")
skip() {
  echo "SKIPPED: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "needs root for loop devices and mounts"
[ -e /dev/loop-control ] || skip "no loop devices"
for tool in losetup mount umount dd mkfs.ext4; do
  command -v "$tool" >/dev/null || skip "missing $tool"
done

work=$(mktemp -d)
devices=()
cleanup() {
  # In order of their names: the FUSE mount (mnt-fuse) before the disk below it (mnt-under).
  for point in "$work"/mnt-*; do mountpoint -q "$point" 2>/dev/null && umount "$point"; done
  for device in "${devices[@]}"; do losetup -d "$device" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# 2 MiB of DOS lines, and what the conversion to Unix makes of them.
perl -e 'print "line $_ of the text, ending in CR LF\r\n" for 1 .. 50000' >"$work/old.txt"
tr -d '\r' <"$work/old.txt" >"$work/new.txt"

attach() {  # image; sets $attached to the device
  attached=$(losetup -f --show "$1")
  devices+=("$attached")
}

detach() {  # device; once detached, a device may soon be someone else's
  losetup -d "$1"
  local kept=() device
  for device in "${devices[@]}"; do [ "$device" = "$1" ] || kept+=("$device"); done
  devices=("${kept[@]}")
}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The power cut: what reached the device, as it stands now.
cut_power() {  # device
  dd if="$1" of="$work/copy.img" bs=4M iflag=direct status=none
}

# Mounts the copy at $work/mnt-copy, as the machine would after the cut.
mount_copy() {  # fs
  local fs=$1 options=""
  attach "$work/copy.img"
  copy_device=$attached
  mkdir -p "$work/mnt-copy"
  [ "$fs" = xfs ] && options="-o nouuid"
  # btrfs must not see two devices of one file system at once.
  [ "$fs" = btrfs ] && umount "$work/mnt-$fs"
  # shellcheck disable=SC2086
  mount -t "$fs" $options "$copy_device" "$work/mnt-copy"
}

unmount_copy() {  # fs, device
  umount "$work/mnt-copy"
  detach "$copy_device"
  [ "$1" = btrfs ] && mount -t btrfs "$2" "$work/mnt-$1"
  return 0
}

# Checks the file in the copy of the disk.
check_copy() {  # fs, device, expected old|new, file name, label
  local fs=$1 device=$2 expected=$3 name=$4 label=$5
  mount_copy "$fs"
  local file="$work/mnt-copy/$name" state=other
  if [ ! -e "$file" ]; then
    state=missing
  elif cmp -s "$file" "$work/old.txt"; then
    state=old
  elif cmp -s "$file" "$work/new.txt"; then
    state=new
  fi
  local extra
  # Once the output has its hidden name on the way to its own, a journal commit may have
  # carried that name to the disk before the cut.
  local allowed='^$'
  [[ "$label" == *OutputChecked* ]] && allowed='\.f\.txt\.tarvelin-.*'
  extra=$(cd "$work/mnt-copy" && ls -A | grep -v -x -e f.txt -e f.txt.tLv -e lost+found \
    -e "$allowed" || true)
  unmount_copy "$fs" "$device"
  [ "$state" = "$expected" ] || fail "$fs, $label: $name is $state, not $expected"
  [ -z "$extra" ] || fail "$fs, $label: left behind: $extra"
  echo "$fs, $label: $name is $state"
}

# Starts the conversion, paused at `step`; waits until it is there, for as long as a loaded
# machine may take to start a sanitizer build's program (90 s).
start_paused() {  # step, arguments...
  local step=$1
  shift
  TARVELIN_PAUSE_AT=$step "$cli" "$@" 2>"$work/err" &
  paused_pid=$!
  for _ in $(seq 1800); do
    grep -q paused "$work/err" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "never paused at $step: $(cat "$work/err")"
  end_paused
  return 1
}

end_paused() {
  kill -KILL "$paused_pid" 2>/dev/null || true
  wait "$paused_pid" 2>/dev/null || true
}

run_on() {  # fs, image size, mkfs command..., --, mount options
  local fs=$1 size=$2
  shift 2
  local mkfs=()
  while [ "$1" != -- ]; do
    mkfs+=("$1")
    shift
  done
  shift
  local options=$1
  if ! command -v "${mkfs[0]}" >/dev/null; then
    echo "$fs: skipped, no ${mkfs[0]}"
    return
  fi
  if ! grep -qw "$fs" /proc/filesystems && ! modprobe "$fs" 2>/dev/null; then
    echo "$fs: skipped, the kernel has no $fs"
    return
  fi
  truncate -s "$size" "$work/$fs.img"
  attach "$work/$fs.img"
  local device=$attached
  "${mkfs[@]}" "$device" >/dev/null 2>&1
  mkdir -p "$work/mnt-$fs"
  mount -t "$fs" -o "$options" "$device" "$work/mnt-$fs"
  local target="$work/mnt-$fs/f.txt"
  fresh() {
    # A run killed once its output had a temporary name leaves that behind (no handler runs
    # on SIGKILL): not part of what the next cut checks.
    rm -f "$target" "$target.tLv" "$work/mnt-$fs"/.f.txt.tarvelin-*
    cp "$work/old.txt" "$target"
    sync
  }

  # Cut at each moment the conversion can be stopped at, then once it has reported success.
  local step
  for step in SourceOpened OutputComplete OutputChecked; do
    fresh
    if start_paused "$step" --in-place --from=dos --to=unix "$target"; then
      cut_power "$device"
      end_paused
      check_copy "$fs" "$device" old f.txt "in place, cut at $step"
    fi
  done

  fresh
  "$cli" --in-place --from=dos --to=unix "$target"
  cut_power "$device"
  check_copy "$fs" "$device" new f.txt "in place, cut once reported done"

  fresh
  "$cli" --from=dos --to=unix "$target"
  cut_power "$device"
  check_copy "$fs" "$device" new f.txt.tLv "test mode, cut once reported done"

  run_batch_on "$fs" "$device" "$work/mnt-$fs" ""
  [ "$fs" = btrfs ] || run_random_cuts "$fs" "$device" "$work/mnt-$fs"

  umount "$work/mnt-$fs"
  detach "$device"
}

# A run over many files shares its flushes between them, and a cut in the middle of it must
# still find each file old or new, and new once reported done (--verbose names each file on
# standard error as it is reported).
batch_files=300

# The batch's folder ($folder) made anew with the old content in each of its files ($names), as
# the callers below name them.
fresh_batch() {
  rm -rf "$folder"
  mkdir "$folder"
  local name
  for name in "${names[@]}"; do head -c 4096 "$work/old.txt" >"$name"; done
  sync
}

run_batch_on() {  # fs, device, mount point, label prefix
  local fs=$1 device=$2 folder="$3/batch" prefix=$4 names=() i
  for i in $(seq -w 1 "$batch_files"); do names+=("$folder/b$i.txt"); done
  head -c 4096 "$work/old.txt" | tr -d '\r' >"$work/small-new.txt"
  head -c 4096 "$work/old.txt" >"$work/small-old.txt"

  local cut
  for cut in OutputComplete:40 OutputChecked:150 OutputComplete:290; do
    fresh_batch
    if start_paused "$cut" --verbose --in-place --from=dos --to=unix "${names[@]}"; then
      # Counted before the cut: what is reported later may have reached the disk after it.
      local reported
      reported=$(grep -c '^tarvelin-cli: converted ' "$work/err" || true)
      cut_power "$device"
      end_paused
      check_batch_copy "$fs" "$device" "$reported" "${prefix}cut at $cut"
    fi
  done

  fresh_batch
  "$cli" --in-place --from=dos --to=unix "${names[@]}"
  cut_power "$device"
  check_batch_copy "$fs" "$device" "$batch_files" "${prefix}cut once reported done"
}

# A cut mid-run leaves at most this many hidden names: that of the one output that was taking its
# name when the journal was last committed. Where files without a name are missing (FUSE), each
# output has its hidden name from its start, and those of the files in flight may stay.
hidden_allowed=1

# Every file of the batch old or new in the copy, and the first `reported` of them new; sets
# $batch_faults to what was wrong. With `lying`, that is expected, and its absence is the fault.
check_batch_copy() {  # fs, device, reported, label[, lying]
  local fs=$1 device=$2 reported=$3 label=$4 lying=${5:-}
  mount_copy "$fs"
  local i=0 old=0 new=0 bad=() file
  for file in $(seq -w 1 "$batch_files"); do
    file="$work/mnt-copy/batch/b$file.txt"
    i=$((i + 1))
    if [ -e "$file" ] && cmp -s "$file" "$work/small-new.txt"; then
      new=$((new + 1))
    elif [ -e "$file" ] && cmp -s "$file" "$work/small-old.txt" && [ "$i" -gt "$reported" ]; then
      old=$((old + 1))
    else
      bad+=("$(basename "$file")")
    fi
  done
  local hidden extra
  hidden=$(cd "$work/mnt-copy/batch" 2>/dev/null && ls -A | grep -c -x '\.b[0-9]*\.txt\.tarvelin-.*' || true)
  extra=$(cd "$work/mnt-copy/batch" 2>/dev/null && ls -A | grep -v -x -e 'b[0-9]*\.txt' -e '\.b[0-9]*\.txt\.tarvelin-.*' || true)
  unmount_copy "$fs" "$device"
  batch_faults=""
  [ ${#bad[@]} -eq 0 ] || batch_faults+="neither old nor new (or old though reported): ${bad[*]}; "
  [ "$hidden" -le $(( reported < batch_files ? hidden_allowed : 0 )) ] ||
    batch_faults+="$hidden hidden names left; "
  [ -z "$extra" ] || batch_faults+="left behind: $extra; "
  if [ -n "$lying" ]; then
    [ -n "$batch_faults" ] || fail "$fs, batch $label: flushes that flush nothing went unnoticed"
    echo "$fs, batch $label: caught: ${batch_faults:0:120}"
    return
  fi
  [ -z "$batch_faults" ] || fail "$fs, batch $label: $batch_faults"
  echo "$fs, batch $label: $reported reported, $new new, $old old, $hidden hidden"
}

# A batch of 1,000 files stopped at random moments (SIGSTOP: no handler runs, and the disk holds
# what it held then), and once with flushes that flush nothing, which the check must catch.
run_random_cuts() {  # fs, device, mount point
  local fs=$1 device=$2 folder="$3/batch" saved=$batch_files names=() i
  batch_files=1000
  for i in $(seq -w 1 "$batch_files"); do names+=("$folder/b$i.txt"); done
  fresh_batch
  local started ended took
  started=$(date +%s%N)
  "$cli" --in-place --from=dos --to=unix "${names[@]}"
  ended=$(date +%s%N)
  took=$(( (ended - started) / 1000000 ))  # ms
  local cut delay
  for cut in 1 2 3 4; do
    fresh_batch
    delay=$(( RANDOM % (took + 1) ))
    "$cli" --verbose --in-place --from=dos --to=unix "${names[@]}" 2>"$work/err" &
    local pid=$!
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -STOP "$pid" 2>/dev/null || true
    local reported
    reported=$(grep -c '^tarvelin-cli: converted ' "$work/err" || true)
    cut_power "$device"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    check_batch_copy "$fs" "$device" "$reported" "cut at random after $delay of $took ms"
  done

  fresh_batch
  TARVELIN_LYING_FLUSHES=1 "$cli" --in-place --from=dos --to=unix "${names[@]}"
  cut_power "$device"
  check_batch_copy "$fs" "$device" "$batch_files" "flushes that flush nothing" lying
  rm -rf "$folder"
  batch_files=$saved
}

# The same through bindfs, a FUSE file system, over ext4: the file and folder flushes it passes
# on must put every reported file on the disk below.
run_fuse() {
  if ! command -v bindfs >/dev/null || [ ! -e /dev/fuse ]; then
    echo "bindfs: skipped, no bindfs or no /dev/fuse"
    return
  fi
  truncate -s 64M "$work/under.img"
  attach "$work/under.img"
  local device=$attached
  mkfs.ext4 -q -F "$device" >/dev/null 2>&1
  mkdir -p "$work/mnt-under" "$work/mnt-fuse"
  mount -t ext4 -o noauto_da_alloc,commit=300 "$device" "$work/mnt-under"
  bindfs "$work/mnt-under" "$work/mnt-fuse"
  local target="$work/mnt-fuse/f.txt"
  fresh() {
    rm -f "$target" "$target.tLv"
    cp "$work/old.txt" "$target"
    sync
  }
  fresh
  "$cli" --in-place --from=dos --to=unix "$target"
  cut_power "$device"
  check_copy ext4 "$device" new f.txt "through bindfs, in place, cut once reported done"
  fresh
  "$cli" --from=dos --to=unix "$target"
  cut_power "$device"
  check_copy ext4 "$device" new f.txt.tLv "through bindfs, test mode, cut once reported done"
  hidden_allowed=$batch_files
  run_batch_on ext4 "$device" "$work/mnt-fuse" "through bindfs, "
  hidden_allowed=1
  umount "$work/mnt-fuse"
  umount "$work/mnt-under"
  detach "$device"
}

run_on ext4 64M mkfs.ext4 -q -F -- noauto_da_alloc,commit=300
run_on xfs 320M mkfs.xfs -q -f -- defaults
run_on btrfs 128M mkfs.btrfs -q -f -- defaults
run_fuse

[ "$failures" -eq 0 ] || exit 1
