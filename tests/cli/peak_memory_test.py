#!/usr/bin/env python3
"""Peak resident memory of tarvelin-cli converting one large file in place.

    peak_memory_test.py [--runner PROGRAM [--runner=ARGUMENT]...] --size-mib N --dir FOLDER \
                        path/to/tarvelin-cli

The file is sparse: a DOS line every 64 MiB and NUL bytes between them, so that it costs no disk
to make and little time to read, while every byte of it is still read, converted and written
(--force, since the NUL bytes would have it skipped as no text).
The run must convert it exactly and stay within 64 MiB plus a fixed amount per converting
thread, whatever the size. --runner starts the program through another one (the Wine wrapper
for the 32-bit Windows program, which then gets the file's bare name in its working folder).
The peak is the one wait4 reports for the process that was started. Exits 77 (skipped) where
FOLDER's file system lacks room for the result.
"""

import argparse
import os
import sys
import tempfile

MIB = 1 << 20
LINE_EVERY = 64 * MIB
SKIPPED = 77

# What the budget allows: 64 MiB for the program, Wine's own part of the process and the pages
# the child shares with this script before it starts the program included, and per thread the
# chunk it converts with its converted bytes (512 KiB in, at most 1 MiB out) and its stack,
# rounded up, for as many threads as the process may use, up to eight.
BASE_KIB = 64 * 1024
PER_THREAD_KIB = 2 * 1024
MOST_THREADS = 8


def line(k):
    return b"line %d of a large file\r\n" % k


def make_file(path, size):
    with open(path, "wb") as f:
        f.truncate(size)
        for offset in range(0, size - len(line(size)), LINE_EVERY):
            f.seek(offset)
            f.write(line(offset // LINE_EVERY))


def check_result(path, size):
    """The lines lost their CRs, each moving the rest of the file one byte back."""
    lines = len(range(0, size - len(line(size)), LINE_EVERY))
    got = os.stat(path).st_size
    if got != size - lines:
        return "the result has %d bytes instead of %d" % (got, size - lines)
    with open(path, "rb") as f:
        for k in range(lines):
            f.seek(k * LINE_EVERY - k)
            expected = line(k).replace(b"\r\n", b"\n")
            read = f.read(len(expected) + 1)
            if read != expected + b"\0":
                return "line %d reads %r" % (k, read)
    return None


def run(command, folder):
    pid = os.fork()
    if pid == 0:
        try:
            os.chdir(folder)
            devnull = os.open(os.devnull, os.O_RDWR)
            os.dup2(devnull, 0)
            os.dup2(devnull, 1)
            os.execvp(command[0], command)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    return os.waitstatus_to_exitcode(status), usage.ru_maxrss


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner", action="append", default=[],
                        help="a program to start tarvelin-cli through, and its arguments")
    parser.add_argument("--size-mib", type=int, required=True)
    parser.add_argument("--dir", required=True)
    parser.add_argument("program")
    args = parser.parse_args()
    size = args.size_mib * MIB
    program = os.path.abspath(args.program)
    prefix = args.runner
    if prefix and os.sep in prefix[0]:
        prefix[0] = os.path.abspath(prefix[0])  # the program starts in a folder of its own

    stats = os.statvfs(args.dir)
    if stats.f_bavail * stats.f_frsize < size + 256 * MIB:
        print("SKIPPED: %s lacks room for a result of %d MiB" % (args.dir, args.size_mib))
        return SKIPPED

    with tempfile.TemporaryDirectory(dir=args.dir, prefix="peak-memory-") as folder:
        if args.runner:
            # The runner's first start makes its own set-up, whose memory is not the program's.
            status, _ = run(prefix + [program, "--version"], folder)
            if status != 0:
                print("FAIL: %s --version exited with %d" % (program, status))
                return 1
        name = "large.txt"
        make_file(os.path.join(folder, name), size)
        status, peak_kib = run(
            prefix + [program, "--quiet", "--force", "--in-place", "--from=dos", "--to=unix", name],
            folder)
        threads = min(len(os.sched_getaffinity(0)), MOST_THREADS)
        budget_kib = BASE_KIB + PER_THREAD_KIB * threads
        print("%d MiB in place: peak %d KiB, budget %d KiB (%d threads)" %
              (args.size_mib, peak_kib, budget_kib, threads))
        if status != 0:
            print("FAIL: exit status %d" % status)
            return 1
        problem = check_result(os.path.join(folder, name), size)
        if problem:
            print("FAIL: " + problem)
            return 1
        if peak_kib > budget_kib:
            print("FAIL: peak memory above the budget")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
