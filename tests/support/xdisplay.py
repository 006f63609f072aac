"""What the end-to-end tests of both programs need of a display of their own."""

import ctypes
import os
import select
import signal
import subprocess
import time


def die_with_parent():
    """Runs in each child before it starts: ends it when the test process ends, however that
    ends (a test runner's timeout kills only the test process)."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def start_x_server(env, timeout):
    """Starts Xvfb on a display it picks itself, sets DISPLAY in `env` and returns the server."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
         "-nolisten", "tcp"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        preexec_fn=die_with_parent)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + timeout
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], max(0, deadline - time.monotonic()))
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            xvfb.kill()
            raise AssertionError("Xvfb did not start")
        number += chunk
    os.close(read_end)
    env["DISPLAY"] = ":" + number.decode().strip()
    return xvfb
