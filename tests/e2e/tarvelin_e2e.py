#!/usr/bin/env python3
"""End-to-end tests of the real tarvelin executable.

Each test gets an X server of its own on a free display (Xvfb picks it), the openbox window
manager for minimising and close requests, and private home, configuration and runtime folders,
so tests run in parallel without meeting each other or the user's own session. The program is
driven as a user drives it: keys through xdotool, close requests through the window manager.

    TARVELIN=build/tarvelin tarvelin_e2e.py [unittest arguments, e.g. EndToEnd.test_name]

TARVELIN_BUILD_DIR (and CMAKE_COMMAND) let the manual test install the build into a folder.
"""

import contextlib
import fcntl
import glob
import json
import os
import queue
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdisplay import StartupMessages, die_with_parent, start_x_server  # noqa: E402

PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "atspi_probe.py")

# Every wait is for an event, with a deadline that a machine busy with other builds and suites
# still meets; a test that passes never waits it out.
TIMEOUT = 90
# The window's client area below its menu bar, and the status line at its foot (see the design).
CLIENT_HEIGHT = 187
STATUS_HEIGHT = 19
START_BUTTON = (336 + 100, 136 + 12)
# The mask the window stores both style choices under (see the settings code).
STYLE_MASK = 0x5A17C3EA
# The settings file's section and the prefix of the key's values in it.
SECTION = "[HKEY_LOCAL_MACHINE]"
PREFIX = "SOFTWARE\\Brantwick\\Tarvelin\\"


def wait_for(condition, what, timeout=TIMEOUT, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(interval)


def style(index):
    return "dword:%08x" % ((index ^ STYLE_MASK) & 0xFFFFFFFF)


def xwd_rows(data):
    """The pixel rows of an XWD image (what xwd writes), each as bytes: width * bytes per pixel."""
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    bits_per_pixel, bytes_per_line, colours = fields[11], fields[12], fields[19]
    start = header_size + colours * 12
    row = width * bits_per_pixel // 8
    return [data[start + y * bytes_per_line:start + y * bytes_per_line + row]
            for y in range(height)]


class Desktop:
    """An X display with a window manager, and the folders one user's session would have. With
    `same_user_as`, another display of that desktop's user: the same folders, its own X server."""

    def __init__(self, same_user_as=None):
        self.processes = []
        self.groups = []
        if same_user_as:
            self.owns_folders = False
            self.root, self.work, self.config, self.bin = (
                same_user_as.root, same_user_as.work, same_user_as.config, same_user_as.bin)
            self.env = dict(same_user_as.env)
        else:
            self.owns_folders = True
            self.make_folders()
        self.xvfb = start_x_server(self.env, TIMEOUT)
        # What the window manager says is kept: a manager that ends at its start fails the
        # wait at once, with its reason, instead of after the whole deadline.
        self.window_manager_log = tempfile.TemporaryFile(dir=self.root)
        manager = self.spawn(["openbox", "--sm-disable"], stderr=self.window_manager_log)

        def ready():
            if manager.poll() is not None:
                self.window_manager_log.seek(0)
                raise AssertionError("openbox ended (%s): %s" % (
                    manager.returncode, self.window_manager_log.read().decode(errors="replace")))
            return self.window_manager_ready()

        wait_for(ready, "the window manager")

    def make_folders(self):
        self.root = tempfile.mkdtemp(prefix="tarvelin-e2e-")
        self.work = self.folder("work")
        self.config = self.folder("config")
        runtime = self.folder("runtime")
        os.chmod(runtime, 0o700)
        self.bin = self.folder("bin")
        self.env = dict(os.environ)
        for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER"):
            self.env.pop(name, None)
        self.env.update(
            HOME=self.folder("home"),
            XDG_CONFIG_HOME=self.config,
            XDG_RUNTIME_DIR=runtime,
            XDG_DATA_HOME=self.folder("data"),
            PATH=self.bin + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
            LC_ALL="C.UTF-8",
            QT_QPA_PLATFORM="xcb",
        )

    def start_accessibility_bus(self):
        """A session bus with the accessibility bus on it, as a desktop with a screen reader has;
        programs started from now on talk to it."""
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                               env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
        self.processes.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        # The launcher starts a bus of its own that a kill of the launcher leaves running: in a
        # session of its own, the whole group goes at the end.
        launcher = self.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                              start_new_session=True)
        self.groups.append(launcher.pid)

    def accessible(self, process, *arguments):
        """What atspi_probe.py says of `process`, a list of its JSON lines."""
        result = subprocess.run(["/usr/bin/python3", PROBE, arguments[0], str(process.pid),
                                 *arguments[1:]], env=self.env, capture_output=True, text=True,
                                timeout=TIMEOUT)
        if result.returncode != 0:
            return []
        return [json.loads(line) for line in result.stdout.splitlines()]

    def folder(self, name):
        path = os.path.join(self.root, name)
        os.makedirs(path, exist_ok=True)
        return path

    def window_manager_ready(self):
        return "window id" in self.tool("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")

    def spawn(self, command, stderr=subprocess.DEVNULL, environment=None, **options):
        process = subprocess.Popen(command, env=dict(self.env, **(environment or {})),
                                   stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=stderr,
                                   preexec_fn=die_with_parent, **options)
        self.processes.append(process)
        return process

    def tool(self, *command):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True,
                                timeout=TIMEOUT)
        return result.stdout if result.returncode == 0 else ""

    def pixels(self, window):
        """The window's pixel rows as the screen shows them."""
        result = subprocess.run(["xwd", "-id", window, "-silent"], env=self.env,
                                capture_output=True, timeout=TIMEOUT)
        return xwd_rows(result.stdout) if result.returncode == 0 else []

    def geometry(self, window):
        """x, y, width and height of a window on the screen."""
        text = self.tool("xdotool", "getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in text.split())
        return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    def close(self):
        for group in self.groups:
            try:
                os.killpg(group, signal.SIGKILL)
            except ProcessLookupError:
                pass
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
            process.wait()
        if self.xvfb:
            self.xvfb.kill()
            self.xvfb.wait()
        if getattr(self, "window_manager_log", None):
            self.window_manager_log.close()
        if self.owns_folders:
            shutil.rmtree(self.root, ignore_errors=True)

    def instance_sockets(self):
        """The sockets on which first copies of this user listen."""
        return glob.glob(os.path.join(self.env["XDG_RUNTIME_DIR"], "tarvelin-instance-*.socket"))

    # Files of the test's own folders.

    def path(self, name):
        return os.path.join(self.work, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def read_if_there(self, name):
        """The file's bytes, or None while nothing has the name (a replacement under way)."""
        try:
            return self.read(name)
        except FileNotFoundError:
            return None

    def store(self):
        return os.path.join(self.config, "Brantwick", "Tarvelin.conf")

    def put_store(self, data):
        os.makedirs(os.path.dirname(self.store()), exist_ok=True)
        with open(self.store(), "wb") as f:
            f.write(data)

    @contextlib.contextmanager
    def settings_lock(self):
        """Holds the settings file's lock as a copy that saves holds it: a lock file that names
        this process, which the copies respect for as long as the process lives."""
        path = self.store() + ".lock"
        os.makedirs(os.path.dirname(path), exist_ok=True)
        lock = os.open(path, os.O_RDWR | os.O_CREAT | os.O_EXCL, 0o644)
        program = os.path.basename(os.readlink("/proc/self/exe"))
        os.write(lock, ("%d\n%s\n\n" % (os.getpid(), program)).encode())
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            yield
        finally:
            os.unlink(path)
            os.close(lock)

    def stored(self):
        """The values of the settings key: a string as its text, an integer as "dword:..."."""
        with open(self.store(), "rb") as f:
            text = f.read().decode("utf-8", "replace")
        values = {}
        in_section = False
        for line in text.splitlines():
            if line.startswith("["):
                in_section = line == SECTION
            match = re.match(r"^%s(\w+)=(.*)$" % re.escape(PREFIX), line)
            if in_section and match:
                value = match.group(2)
                if value.startswith('"') and value.endswith('"'):
                    value = value[1:-1]
                bytes_value = re.match(r"^@ByteArray\((.*)\)$", value)
                if bytes_value:
                    value = re.sub(r"\\(.)", r"\1", bytes_value.group(1))
                values[match.group(1)] = value
        return values

    def register_text_editor(self, log):
        """A plain-text editor of this desktop's own that notes each file it is asked to open."""
        editor = os.path.join(self.bin, "tarvelin-test-editor")
        with open(editor, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\n' % log)
        os.chmod(editor, 0o755)
        applications = os.path.join(self.env["XDG_DATA_HOME"], "applications")
        os.makedirs(applications, exist_ok=True)
        with open(os.path.join(applications, "tarvelin-test-editor.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=%s %%F\n"
                    "MimeType=text/plain;\n" % editor)
        with open(os.path.join(self.config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\ntext/plain=tarvelin-test-editor.desktop\n")


class SwayDesktop(Desktop):
    """A Wayland desktop: headless sway, which offers xdg-activation, and one user's folders.
    Sway will not run as root, so it runs as nobody, in a runtime folder of its own; the programs
    reach it by the absolute path of its socket. A window that asks to be activated is focused
    (sway's own default only marks it urgent)."""

    NOBODY = 65534

    def __init__(self):
        self.processes = []
        self.groups = []
        self.owns_folders = True
        self.xvfb = None
        self.make_folders()
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK"):
            self.env.pop(name, None)
        self.env["QT_QPA_PLATFORM"] = "wayland"
        runtime = self.folder("sway-runtime")
        os.chown(runtime, self.NOBODY, self.NOBODY)
        os.chmod(runtime, 0o700)
        config = os.path.join(self.root, "sway.config")
        with open(config, "w") as f:
            f.write("focus_on_window_activation smart\n")
        os.chmod(self.root, 0o755)
        self.spawn(["setpriv", "--reuid=%d" % self.NOBODY, "--regid=%d" % self.NOBODY,
                    "--clear-groups", "sway", "-c", config],
                   environment={"XDG_RUNTIME_DIR": runtime, "HOME": runtime,
                                "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
                                "WLR_RENDERER": "pixman", "QT_QPA_PLATFORM": ""})

        def sockets():
            names = os.listdir(runtime)
            display = [n for n in names if re.fullmatch(r"wayland-\d+", n)]
            ipc = [n for n in names if n.startswith("sway-ipc.")]
            return display and ipc and (display[0], ipc[0])

        display, ipc = wait_for(sockets, "sway")
        self.env["WAYLAND_DISPLAY"] = os.path.join(runtime, display)
        self.env["SWAYSOCK"] = os.path.join(runtime, ipc)

    def focused_pid(self):
        """The process whose window has the focus, as sway's tree says."""
        try:
            tree = json.loads(self.tool("swaymsg", "-t", "get_tree") or "{}")
        except ValueError:
            return None
        nodes = [tree]
        while nodes:
            node = nodes.pop()
            if node.get("focused") and node.get("pid"):
                return node["pid"]
            nodes += node.get("nodes", []) + node.get("floating_nodes", [])
        return None


class Copy:
    """One started copy of the program and its main window."""

    count = 0

    def __init__(self, desktop, arguments=(), executable=None, environment=None, cwd=None):
        self.desktop = desktop
        Copy.count += 1
        self.log = os.path.join(desktop.root, "copy-%d.log" % Copy.count)
        with open(self.log, "wb") as log:
            self.process = desktop.spawn([executable or os.environ["TARVELIN"], *arguments],
                                         cwd=cwd or desktop.work, stderr=log,
                                         environment=environment)
        self.window = None

    def visible_window(self, title):
        if self.process.poll() is not None:
            raise self.ended_with()
        found = self.desktop.tool("xdotool", "search", "--all", "--onlyvisible", "--pid",
                                  str(self.process.pid), "--name", "^%s$" % title).split()
        return found[0] if found else None

    def find_window(self):
        self.window = wait_for(lambda: self.visible_window("Tarvelin"), "the main window")
        return self.window

    def find_box(self, title="Information"):
        return wait_for(lambda: self.visible_window(title), "the %s box" % title.lower())

    def click(self, x, y, count=1):
        """Clicks at x, y of the client area below the menu bar, `count` times in quick
        succession (2: a double click)."""
        menu_bar = self.desktop.geometry(self.window)[3] - CLIENT_HEIGHT
        self.desktop.tool("xdotool", "mousemove", "--window", self.window, str(x),
                          str(menu_bar + y), "click", "--repeat", str(count), "--delay", "60", "1")

    def accessible_tree(self):
        return self.desktop.accessible(self.process, "tree")

    def status_text(self):
        """The status line as a screen reader reads it: the text inside the status bar."""
        objects = self.accessible_tree()
        for i, entry in enumerate(objects):
            if entry["role"] == "status bar":
                inside = [o for o in objects[i + 1:i + 3] if o["depth"] > entry["depth"]]
                return inside[0]["name"] if inside else entry["name"]
        return None

    def status_line(self):
        """The pixels of the status line, the window's last rows."""
        return self.desktop.pixels(self.window)[-STATUS_HEIGHT:]

    def activate(self):
        self.desktop.tool("xdotool", "windowactivate", "--sync", self.window)
        wait_for(lambda: self.desktop.tool("xdotool", "getactivewindow").strip() == self.window,
                 "the main window to take the focus")

    def keys(self, *keys):
        self.activate()
        self.desktop.tool("xdotool", "key", "--clearmodifiers", "--delay", "30", *keys)

    def type(self, text):
        self.activate()
        self.desktop.tool("xdotool", "type", "--clearmodifiers", "--delay", "10", text)

    def state(self):
        text = self.desktop.tool("xprop", "-id", self.window, "WM_STATE")
        match = re.search(r"window state: (\w+)", text)
        return match.group(1) if match else None

    def minimise(self):
        self.desktop.tool("xdotool", "windowminimize", "--sync", self.window)
        wait_for(lambda: self.state() == "Iconic", "the window to be minimised")

    def request_close(self):
        """What the window manager's close button sends: a polite request, no force."""
        self.desktop.tool("wmctrl", "-i", "-c", self.window)

    def expect_end(self, status=0):
        try:
            self.process.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end")
        if self.process.returncode != status:
            raise self.ended_with()

    def ended_with(self):
        with open(self.log, errors="replace") as log:
            return AssertionError("the program ended with %d:\n%s"
                                  % (self.process.returncode, log.read()))

    def close(self):
        self.request_close()
        self.expect_end(0)


class EndToEnd(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)

    def wait_for_file(self, name, content):
        wait_for(lambda: self.desktop.read_if_there(name) == content,
                 name + " with its converted bytes")

    def test_lists_two_files_and_converts_them_from_the_keyboard(self):
        d = self.desktop
        d.write("unix.txt", b"one\ntwo\n")
        d.write("mac.txt", b"three\rfour\r")
        first = Copy(d, ["unix.txt", "mac.txt"])
        first.find_window()
        first.keys("alt+s")
        # Auto Detect to DOS (PC) in test mode: the defaults of a first start.
        self.wait_for_file("unix.txt.tLv", b"one\r\ntwo\r\n")
        self.wait_for_file("mac.txt.tLv", b"three\r\nfour\r\n")
        self.assertEqual(d.read("unix.txt"), b"one\ntwo\n")
        self.assertEqual(d.read("mac.txt"), b"three\rfour\r")
        first.close()

    def test_settings_changed_in_the_window_are_saved_on_close_and_restored(self):
        d = self.desktop
        pattern = os.path.join(d.work, "*.txt")
        first = Copy(d)
        first.find_window()
        # The pattern field has the focus at the start; tab order then runs through the list and
        # the five buttons to the source group, the target group and the test-mode box. Space
        # toggles the box at once, where its Alt key would click it only a moment later.
        first.keys("ctrl+a")
        first.type(pattern)
        first.keys(*["Tab"] * 7, "Up", "Up", "Up", "Tab", "Up", "Tab", "space")
        first.close()
        self.assertEqual(d.stored(), {"fileSpec": pattern, "convertFrom": style(0),
                                      "convertTo": style(1), "testMode": "dword:00000000"})

        # The next start converts what the restored pattern adds, from Unix to Macintosh, in place.
        d.write("a.txt", b"a\nb\n")
        d.write("skipped.dat", b"c\n")
        second = Copy(d)
        second.find_window()
        second.keys("Return", "alt+s")
        self.wait_for_file("a.txt", b"a\rb\r")
        self.assertEqual(d.read("skipped.dat"), b"c\n")
        self.assertFalse(os.path.exists(d.path("a.txt.tLv")))
        second.close()

    def test_second_copy_restores_the_minimised_first_and_ends(self):
        d = self.desktop
        d.write("first.txt", b"1\n")
        d.write("second.txt", b"2\n")
        first = Copy(d, ["first.txt"])
        first.find_window()
        first.minimise()
        second = Copy(d, ["second.txt"])
        second.expect_end(0)
        wait_for(lambda: first.state() == "Normal", "the first copy's window to be restored")
        # Its list is as it was: a run converts only its own file.
        first.keys("alt+s")
        self.wait_for_file("first.txt.tLv", b"1\r\n")
        first.close()
        self.assertFalse(os.path.exists(d.path("second.txt.tLv")))

    def test_second_copy_ends_its_launchers_start_up_notification(self):
        """A launcher shows that a program starts until the program's window appears; a second
        copy shows none, so the first copy ends the notification for it."""
        d = self.desktop
        launcher = StartupMessages(d.env["DISPLAY"])
        self.addCleanup(launcher.close)
        first = Copy(d)
        first.find_window()
        startup_id = "launcher-1-host-tarvelin-2_TIME1234"
        second = Copy(d, environment={"DESKTOP_STARTUP_ID": startup_id})
        second.expect_end(0)
        wait_for(lambda: 'remove: ID="%s"' % startup_id in launcher.received(),
                 "the start-up notification to end")
        first.close()

    def test_start_while_the_first_copy_closes_becomes_the_first_copy(self):
        d = self.desktop
        first = Copy(d)
        first.find_window()
        wait_for(d.instance_sockets, "the first copy to listen")
        # The settings lock, held here, keeps the first copy in its shut-down, waiting to save;
        # stopped there, it leaves the lock free for the next start.
        with d.settings_lock():
            first.request_close()
            wait_for(lambda: not d.instance_sockets(), "the closing copy to give up its place")
            first.process.send_signal(signal.SIGSTOP)
        try:
            second = Copy(d)
            second.find_window()
            self.assertIsNone(first.process.poll(), "the first copy had ended already")
        finally:
            first.process.send_signal(signal.SIGCONT)
        first.expect_end(0)
        self.assertIsNone(second.process.poll())
        second.close()

    def test_each_display_of_one_user_has_a_copy_of_its_own(self):
        d = self.desktop
        other = Desktop(same_user_as=d)
        self.addCleanup(other.close)
        first = Copy(d)
        first.find_window()
        first.minimise()
        there = Copy(other)
        there.find_window()
        self.assertEqual(first.state(), "Iconic", "the first display's window was not touched")

        # The first display named with its screen number is the same place.
        again = Copy(d, environment={"DISPLAY": d.env["DISPLAY"] + ".0"})
        again.expect_end(0)
        wait_for(lambda: first.state() == "Normal", "the first copy's window to be restored")
        self.assertIsNone(there.process.poll())
        there.close()
        first.close()

    def test_copy_under_another_default_title_runs_beside_the_first(self):
        d = self.desktop
        renamed = os.path.join(d.bin, "Tarvelin")  # title "Tarvelin", not "tarvelin"
        shutil.copy(os.environ["TARVELIN"], renamed)
        first = Copy(d)
        first.find_window()
        other = Copy(d, executable=renamed)
        other.find_window()
        self.assertIsNone(other.process.poll())
        other.close()
        first.close()

    def test_killed_copy_saves_nothing_and_does_not_block_the_next_start(self):
        d = self.desktop
        before = ("%s\n%sfileSpec=/kept/*.*\n%stestMode=dword:00000001\n"
                  % (SECTION, PREFIX, PREFIX)).encode()
        d.put_store(before)
        first = Copy(d)
        first.find_window()
        first.keys("alt+t")
        first.process.send_signal(signal.SIGKILL)
        first.expect_end(-signal.SIGKILL)
        with open(d.store(), "rb") as f:
            self.assertEqual(f.read(), before)

        # The lock and socket it left behind are no obstacle: the next copy is the first again.
        next_copy = Copy(d)
        next_copy.find_window()
        next_copy.close()
        self.assertEqual(d.stored()["fileSpec"], "/kept/*.*")

    def test_garbled_settings_file_starts_with_the_defaults_and_is_left_alone(self):
        d = self.desktop
        # A section header that is never closed: Qt cannot read the file.
        garbled = ("%s\n%sfileSpec=/a/*.*\n%sconvertTo=dword:00000001\n[HKEY_USERS\nkept=yes\n"
                   % (SECTION, PREFIX, PREFIX)).encode()
        d.put_store(garbled)
        d.write("a.txt", b"x\ny\n")
        first = Copy(d, ["a.txt"])
        first.find_window()
        first.keys("alt+s")
        self.wait_for_file("a.txt.tLv", b"x\r\ny\r\n")
        first.close()
        with open(d.store(), "rb") as f:
            self.assertEqual(f.read(), garbled)

    def test_user_manual_is_found_beside_the_executable_also_when_installed(self):
        d = self.desktop
        opened = os.path.join(d.root, "opened")
        d.register_text_editor(opened)
        build = os.environ.get("TARVELIN_BUILD_DIR")
        if not build:
            self.skipTest("TARVELIN_BUILD_DIR is not set")
        staging = os.path.join(d.root, "staging")
        subprocess.run([os.environ.get("CMAKE_COMMAND", "cmake"), "--install", build,
                        "--prefix", "/usr"], env=dict(os.environ, DESTDIR=staging),
                       check=True, capture_output=True, timeout=120)

        cases = [(os.environ["TARVELIN"], os.path.join(os.path.dirname(os.environ["TARVELIN"]),
                                                      "tarvelin.txt")),
                 (staging + "/usr/bin/tarvelin", staging + "/usr/lib/tarvelin/tarvelin.txt")]
        for executable, manual in cases:
            with self.subTest(executable=executable):
                self.assertTrue(os.path.isfile(manual))
                if os.path.exists(opened):
                    os.remove(opened)
                copy = Copy(d, executable=executable)
                copy.find_window()
                copy.keys("alt+h", "u")
                wait_for(lambda: os.path.exists(opened), "the manual to be opened")
                with open(opened) as f:
                    self.assertEqual(f.read().strip(), os.path.realpath(manual))
                copy.close()

    def in_place_from_unix(self, copy):
        """Source Unix, test mode off, by the keyboard from the pattern field's focus at start."""
        copy.keys(*["Tab"] * 7, "Up", "Up", "Up", "Tab", "Tab", "space")

    def test_double_click_on_start_converts_once_and_the_keys_still_start(self):
        d = self.desktop
        d.write("u.txt", b"a\nb\n")
        first = Copy(d, ["u.txt"])
        first.find_window()
        self.in_place_from_unix(first)
        # The run is over long before the second click comes.
        first.click(*START_BUTTON, count=2)
        self.wait_for_file("u.txt", b"a\r\nb\r\n")
        time.sleep(1)
        self.assertEqual(d.read("u.txt"), b"a\r\nb\r\n")
        first.keys("alt+s")
        self.wait_for_file("u.txt", b"a\r\r\nb\r\r\n")
        first.close()

    def test_space_after_start_from_the_pattern_field_stops_the_run_and_leaves_test_mode(self):
        """Start by Alt+S disables the pattern field that has the focus: the focus goes to Stop,
        not on to Test mode, so the Space that follows stops the run instead of unticking the
        box, and no file is replaced in place."""
        d = self.desktop
        d.start_accessibility_bus()
        original = b"a\nb\n" * 100
        names = ["f%05d.txt" % i for i in range(20000)]
        for name in names:
            d.write(name, original)
        first = Copy(d)
        first.find_window()
        first.keys("Return")  # Add: the pattern of a first start lists the folder
        first.keys("alt+s")
        wait_for(lambda: os.path.exists(d.path(names[0] + ".tLv")), "the run to start")
        first.keys("space")
        wait_for(lambda: re.match("Interrupted|Complete", first.status_text() or ""),
                 "the run to end", 2 * TIMEOUT, 0.2)
        first.close()
        self.assertEqual([n for n in names if d.read(n) != original], [], "replaced in place")
        converted = [n for n in names if os.path.exists(d.path(n + ".tLv"))]
        self.assertLess(len(converted), len(names), "the run went on to the end")
        self.assertEqual(d.stored()["testMode"], "dword:00000001")

    def test_screen_reader_hears_every_control_and_each_new_status_line(self):
        """Through the accessibility bus: every control has a role and a name, none is called
        unavailable while the window is idle, and the line that ends a run comes as the change
        of a name, which screen readers speak."""
        d = self.desktop
        d.start_accessibility_bus()
        d.write("a.txt", b"x\n")
        first = Copy(d, ["a.txt"])
        first.find_window()
        objects = wait_for(first.accessible_tree, "the window on the accessibility bus")
        named_roles = {"text", "list", "push button", "check box", "radio button", "panel",
                       "status bar", "label", "frame", "menu item"}
        unnamed = [o["role"] for o in objects if o["role"] in named_roles and not o["name"]]
        self.assertEqual(unnamed, [])
        names = {(o["role"], o["name"]) for o in objects}
        for expected in [("text", "File pattern"), ("list", "Files to convert"),
                         ("status bar", "Status"), ("push button", "Start Conversion")]:
            self.assertIn(expected, names)
        status = [o for o in objects if o["role"] == "status bar"][0]
        self.assertIn("enabled", status["states"])

        listener = subprocess.Popen(["/usr/bin/python3", PROBE, "listen", str(first.process.pid)],
                                    env=d.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, text=True,
                                    preexec_fn=die_with_parent)
        self.addCleanup(listener.kill)
        self.assertEqual(json.loads(listener.stdout.readline())["type"], "ready")
        first.keys("alt+s")
        want = "Complete - results written beside each file as NAME.tLv"
        events = queue.Queue()
        threading.Thread(target=lambda: [events.put(json.loads(line)) for line in listener.stdout],
                         daemon=True).start()
        deadline = time.monotonic() + TIMEOUT
        heard = []
        while time.monotonic() < deadline:
            try:
                event = events.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                continue
            heard.append(event)
            if (event.get("type") == "object:property-change:accessible-name"
                    and event.get("name") == want):
                break
        else:
            self.fail("not announced: %s" % heard)
        self.assertEqual(event["role"], "label")
        first.close()

    def test_menus_leave_the_status_line_as_the_program_wrote_it(self):
        d = self.desktop
        first = Copy(d)
        first.find_window()
        for shown_by in (None, "/nowhere/*.txt"):
            with self.subTest(shown_by=shown_by):
                if shown_by:
                    before = first.status_line()
                    first.keys("ctrl+a")
                    first.type(shown_by)
                    first.keys("Return")  # Add: "Path was not found: /nowhere/*.txt"
                    wait_for(lambda: first.status_line() != before, "the status line to change")
                # A window just shown on a busy machine may not have drawn its line yet.
                def drawn():
                    line = first.status_line()
                    return line if len(set(b"".join(line))) > 1 else None

                shown = wait_for(drawn, "the line to show something")
                first.keys("alt+f", "Escape", "Escape", "alt+h", *["Down"] * 6, "Escape",
                           "Escape")
                # Closed menus leave their area to be drawn again; what is drawn must not change.
                time.sleep(0.5)
                wait_for(lambda: first.status_line() == shown, "the status line as it was")
        first.close()

    def test_report_of_three_thousand_failures_fits_the_screen_and_its_ok_closes_it(self):
        d = self.desktop
        first = Copy(d, ["missing-%04d.txt" % i for i in range(3000)])
        first.find_window()
        first.keys("alt+s")
        box = first.find_box("Warning")

        def on_screen():
            x, y, width, height = d.geometry(box)
            return x >= 0 and y >= 0 and x + width <= 1024 and y + height <= 768

        wait_for(on_screen, "the box to fit the 1024x768 screen")
        d.tool("xdotool", "windowactivate", "--sync", box)
        d.tool("xdotool", "key", "--clearmodifiers", "Return")
        wait_for(lambda: first.visible_window("Warning") is None, "the box to close")
        first.close()

    def test_close_requested_during_the_report_closes_once_the_box_is_answered(self):
        d = self.desktop
        first = Copy(d, ["missing.txt"])
        first.find_window()
        first.keys("alt+s")
        box = first.find_box("Warning")
        first.request_close()
        time.sleep(1)
        self.assertIsNone(first.process.poll(), "the box was not answered yet")
        self.assertEqual(first.visible_window("Warning"), box)
        d.tool("xdotool", "windowactivate", "--sync", box)
        d.tool("xdotool", "key", "--clearmodifiers", "Return")
        first.expect_end(0)

    def ended_from_outside_during_a_run(self, end, status):
        """Ends a copy by `end` while it converts 5,000 files in place: it finishes the file in
        progress and no other, leaves no temporary file, saves its settings and ends."""
        d = self.desktop
        original, converted = b"a\nb\n" * 100, b"a\r\nb\r\n" * 100
        names = ["f%05d.txt" % i for i in range(5000)]
        for name in names:
            d.write(name, original)
        first = Copy(d)
        first.find_window()
        self.in_place_from_unix(first)
        first.keys("Return")  # Add: the pattern of a first start lists the folder
        first.keys("alt+s")
        wait_for(lambda: d.read_if_there(names[0]) == converted, "the run to start")
        end(first)
        first.expect_end(status)
        self.assertEqual(sorted(os.listdir(d.work)), names, "no temporary file is left")
        contents = [d.read(name) for name in names]
        self.assertEqual(set(contents) - {original, converted}, set(), "no file half written")
        self.assertLess(contents.count(converted), len(names), "the run stopped")
        self.assertEqual(d.stored()["testMode"], "dword:00000000")
        self.assertEqual(d.stored()["convertFrom"], style(0))

    def test_sigterm_during_a_run_is_a_close(self):
        self.ended_from_outside_during_a_run(lambda c: c.process.send_signal(signal.SIGTERM), 0)

    def test_sighup_during_a_run_is_a_close(self):
        self.ended_from_outside_during_a_run(lambda c: c.process.send_signal(signal.SIGHUP), 0)

    def test_display_going_away_during_a_run_is_a_close(self):
        # Qt's X platform ends the program with status 1 once the display is gone.
        self.ended_from_outside_during_a_run(lambda c: c.desktop.xvfb.kill(), 1)

    def test_display_going_away_without_an_icon_theme_saves_the_settings(self):
        """Without any icon theme (the fallback one not installed), Qt tears more of itself down
        once the display has gone: the settings must be saved before that, whole."""
        d = self.desktop
        no_data = d.folder("no-data")
        d.put_store(("%s\n%sfileSpec=/kept/*.*\n%stestMode=dword:00000001\n"
                     % (SECTION, PREFIX, PREFIX)).encode())
        first = Copy(d, environment={"XDG_DATA_DIRS": no_data, "XDG_DATA_HOME": no_data})
        first.find_window()
        first.keys(*["Tab"] * 9, "space")  # Test mode off
        d.xvfb.kill()
        first.expect_end(1)
        self.assertEqual(d.stored()["testMode"], "dword:00000000")
        self.assertEqual(d.stored()["fileSpec"], "/kept/*.*")
        left = set(os.listdir(os.path.dirname(d.store()))) - {"Tarvelin.conf.lock"}
        self.assertEqual(left, {"Tarvelin.conf"}, "no temporary file is left")

    def test_second_sigterm_while_a_large_file_converts_gives_it_up(self):
        """The first SIGTERM saves the settings and waits for the file in progress; asked again
        while that file is written, the program gives it up: no temporary file stays, the file
        is as it was, and the signal ends the program."""
        d = self.desktop
        # Settings in memory: their save must not wait behind the large file's write-back.
        if os.path.isdir("/dev/shm"):
            d.config = tempfile.mkdtemp(prefix="tarvelin-e2e-config-", dir="/dev/shm")
            self.addCleanup(shutil.rmtree, d.config, True)
            d.env["XDG_CONFIG_HOME"] = d.config
        line = b"x" * 63 + b"\n"
        d.write("big.txt", line * (4 << 20))  # 256 MiB
        first = Copy(d, ["big.txt"])
        first.find_window()
        self.in_place_from_unix(first)
        first.keys("alt+s")
        # The output is written to a file of no name in the folder, named only to replace.
        fds = "/proc/%d/fd" % first.process.pid

        def writing():
            for fd in os.listdir(fds):
                try:
                    target = os.readlink(os.path.join(fds, fd))
                except OSError:
                    continue
                if target.startswith(d.work) and target.endswith("(deleted)"):
                    return True
            return False

        wait_for(writing, "big.txt's output to be written", 2 * TIMEOUT, 0.001)
        first.process.send_signal(signal.SIGTERM)
        wait_for(lambda: os.path.exists(d.store()), "the settings to be saved", interval=0.001)

        def asked_again():
            # The end has begun a moment after the settings are in place.
            first.process.send_signal(signal.SIGTERM)
            return first.process.poll() is not None

        wait_for(asked_again, "the program to end", interval=0.005)
        first.expect_end(-signal.SIGTERM)
        self.assertEqual(os.listdir(d.work), ["big.txt"])
        with open(d.path("big.txt"), "rb") as f:
            self.assertEqual(os.fstat(f.fileno()).st_size, 64 << 22)
            self.assertEqual(f.read(64), line)
            f.seek(-64, os.SEEK_END)
            self.assertEqual(f.read(), line)
        self.assertEqual(d.stored()["testMode"], "dword:00000000")
        self.assertEqual(d.stored()["convertFrom"], style(0))

    def test_pattern_in_a_folder_named_in_latin1_bytes_finds_its_files_and_keeps_them(self):
        d = self.desktop
        folder = os.path.join(os.fsencode(d.work), b"caf\xe9")
        os.mkdir(folder)
        with open(os.path.join(folder, b"a.txt"), "wb") as f:
            f.write(b"x\ny\n")
        converted = os.path.join(folder, b"a.txt.tLv")
        # The first start's pattern names the folder; the next start's comes from the settings.
        for cwd in (folder, d.work):
            copy = Copy(d, cwd=cwd)
            copy.find_window()
            copy.keys("Return", "alt+s")  # Add, then Start
            wait_for(lambda: os.path.exists(converted), "the file to be converted")
            copy.close()
            with open(converted, "rb") as f:
                self.assertEqual(f.read(), b"x\r\ny\r\n")
            os.remove(converted)


class Wayland(unittest.TestCase):
    def setUp(self):
        self.desktop = SwayDesktop()
        self.addCleanup(self.desktop.close)

    def test_second_start_focuses_the_first_window(self):
        d = self.desktop
        first = Copy(d)
        wait_for(lambda: d.focused_pid() == first.process.pid, "the first window")
        # Another program's window takes the focus: a copy under another default title.
        renamed = os.path.join(d.bin, "Tarvelin")
        shutil.copy(os.environ["TARVELIN"], renamed)
        other = Copy(d, executable=renamed)
        wait_for(lambda: d.focused_pid() == other.process.pid, "the other window")
        second = Copy(d)
        second.expect_end(0)
        wait_for(lambda: d.focused_pid() == first.process.pid, "the first window to be focused")
        self.assertIsNone(first.process.poll())


if __name__ == "__main__":
    unittest.main()
