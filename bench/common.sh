# What the comparison scripts share; sourced by them, from the repository's root.

# Ends the script unless every tool named is on the PATH.
require_tools() {  # tool...
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/dev.sh installs it)" >&2; exit 1; }
  done
}

# Sets `work` to a fresh folder beside tarvelin-cli (the build folder's disk) or in BENCH_DIR,
# removed when the script ends.
make_work_folder() {  # cli, name
  local parent=${BENCH_DIR:-$(dirname "$1")}
  work=$(mktemp -d "$parent/bench-$2.XXXXXX")
  trap 'rm -rf "$work"' EXIT
}

# Writes SIZE_MIB MiB of DOS text to `file`: lines of 10 to 80 printable bytes, each ending in
# CR LF, from a fixed seed, one MiB of them repeated (a line may run across the seam; every line
# break is still CR LF).
write_dos_text() {  # size_mib, file
  perl -e '
    srand(42);
    my @chars = (" ", "a" .. "z", "A" .. "Z", "0" .. "9", ",", ".");
    my $block = "";
    while (length $block < 1 << 20) {
      $block .= join("", map { $chars[rand @chars] } 1 .. 10 + int(rand(71))) . "\r\n";
    }
    $block = substr($block, 0, 1 << 20);
    $block =~ s/\r$/x/;  # keep every CR paired with its LF at the seams
    print $block x $ARGV[0];
  ' "$1" >"$2"
}

# Writes `count` DOS files of 1 to 8 KiB (f00001.txt, ...) into `folder`: lines of 10 to 80
# printable bytes, each ending in CR LF, from a fixed seed.
write_small_dos_files() {  # folder, count
  perl -e '
    srand(7);
    my @chars = (" ", "a" .. "z", "0" .. "9");
    for my $i (1 .. $ARGV[1]) {
      my $size = 1024 + int(rand(7 * 1024));
      my $text = "";
      $text .= join("", map { $chars[rand @chars] } 1 .. 10 + int(rand(71))) . "\r\n"
        while length $text < $size;
      open(my $out, ">", sprintf("%s/f%05d.txt", $ARGV[0], $i)) or die;
      binmode $out;
      print $out $text;
    }
  ' "$1" "$2"
}
