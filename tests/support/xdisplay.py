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


class StartupMessages:
    """What a launcher hears of the start-up notifications on an X display: the messages sent to
    its root window (_NET_STARTUP_INFO_BEGIN and the _NET_STARTUP_INFO pieces after it), put
    together into their texts. Reads the display through libxcb."""

    CLIENT_MESSAGE = 33
    CW_EVENT_MASK = 0x800
    PROPERTY_CHANGE_MASK = 0x400000

    class _ScreenIterator(ctypes.Structure):
        _fields_ = [("data", ctypes.POINTER(ctypes.c_uint32)), ("rem", ctypes.c_int),
                    ("index", ctypes.c_int)]

    class _AtomCookie(ctypes.Structure):
        _fields_ = [("sequence", ctypes.c_uint)]

    def __init__(self, display):
        xcb = self.xcb = ctypes.CDLL("libxcb.so.1")
        xcb.xcb_connect.restype = ctypes.c_void_p
        xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
        xcb.xcb_get_setup.restype = ctypes.c_void_p
        xcb.xcb_get_setup.argtypes = [ctypes.c_void_p]
        xcb.xcb_setup_roots_iterator.restype = self._ScreenIterator
        xcb.xcb_setup_roots_iterator.argtypes = [ctypes.c_void_p]
        xcb.xcb_change_window_attributes.argtypes = [ctypes.c_void_p, ctypes.c_uint32,
                                                     ctypes.c_uint32, ctypes.c_void_p]
        xcb.xcb_intern_atom.restype = self._AtomCookie
        xcb.xcb_intern_atom.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint16,
                                        ctypes.c_char_p]
        xcb.xcb_intern_atom_reply.restype = ctypes.POINTER(ctypes.c_uint32)
        xcb.xcb_intern_atom_reply.argtypes = [ctypes.c_void_p, self._AtomCookie, ctypes.c_void_p]
        xcb.xcb_poll_for_event.restype = ctypes.POINTER(ctypes.c_uint8)
        xcb.xcb_poll_for_event.argtypes = [ctypes.c_void_p]
        xcb.xcb_flush.argtypes = [ctypes.c_void_p]
        xcb.xcb_disconnect.argtypes = [ctypes.c_void_p]
        self.libc = ctypes.CDLL(None)
        self.libc.free.argtypes = [ctypes.c_void_p]
        self.connection = xcb.xcb_connect(display.encode(), None)
        root = xcb.xcb_setup_roots_iterator(xcb.xcb_get_setup(self.connection)).data[0]
        mask = ctypes.c_uint32(self.PROPERTY_CHANGE_MASK)
        xcb.xcb_change_window_attributes(self.connection, root, self.CW_EVENT_MASK,
                                         ctypes.byref(mask))
        self.begin = self._atom(b"_NET_STARTUP_INFO_BEGIN")
        self.more = self._atom(b"_NET_STARTUP_INFO")
        xcb.xcb_flush(self.connection)
        self.texts = []
        self._pending = b""

    def _atom(self, name):
        cookie = self.xcb.xcb_intern_atom(self.connection, 0, len(name), name)
        reply = self.xcb.xcb_intern_atom_reply(self.connection, cookie, None)
        atom = reply[2]  # response type, pad, sequence and length make the first two words
        self.libc.free(reply)
        return atom

    def received(self):
        """Every whole message text so far."""
        while True:
            event = self.xcb.xcb_poll_for_event(self.connection)
            if not event:
                return self.texts
            data = ctypes.string_at(event, 32)
            self.libc.free(event)
            if data[0] & 0x7F != self.CLIENT_MESSAGE or data[1] != 8:
                continue
            kind = int.from_bytes(data[8:12], "little")
            if kind == self.begin:
                self._pending = b""
            elif kind != self.more:
                continue
            self._pending += data[12:32]
            if b"\0" in self._pending:
                self.texts.append(self._pending.split(b"\0")[0].decode(errors="replace"))
                self._pending = b""

    def close(self):
        self.xcb.xcb_disconnect(self.connection)
