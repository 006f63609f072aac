#!/usr/bin/env python3
"""End-to-end tests of the Windows program under Wine, on an X server with a window manager.

One Wine prefix, X server and window manager serve all the tests of a run, which take turns:
each Wine start costs seconds, and copies of the program in one prefix share one session, where
only one copy runs. The program is driven as a user drives it: keys through xdotool. A drop,
which xdotool cannot make, comes from a helper that builds it inside the program's process.

    TARVELIN_EXE=... TARVELIN_CLI=... TARVELIN_HELPER=... TARVELIN_SETUP=... \
        tarvelin_win32_e2e.py [-v] [CASE...]

Cases are classes (Window, CommandLine, Installer) or their tests; each class gets a prefix of its
own.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from xdisplay import die_with_parent, start_x_server  # noqa: E402

# Every wait is for an event, with a deadline that a machine busy with other builds and suites
# still meets; a test that passes never waits it out.
TIMEOUT = 120
# The mask the window stores both style choices under (see the settings code).
STYLE_MASK = 0x5A17C3EA
MACHINE_KEY = "HKLM\\SOFTWARE\\Brantwick\\Tarvelin"
USER_KEY = "HKCU\\SOFTWARE\\Brantwick\\Tarvelin"
X11_DRIVER_KEY = "HKCU\\Software\\Wine\\X11 Driver"


def wait_for(condition, what, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.1)


def stored_style(index):
    return (index ^ STYLE_MASK) & 0xFFFFFFFF


UNIX_TEXT = (b"x" * 63 + b"\n") * 64  # 4 KiB
DOS_TEXT = UNIX_TEXT.replace(b"\n", b"\r\n")


class WineDesktop:
    """An X display with a window manager and a Wine prefix of its own."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="tarvelin-win32-e2e-")
        self.work = os.path.join(self.root, "work")
        os.makedirs(self.work)
        self.env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER"):
            self.env.pop(name, None)
        self.env.update(
            WINEPREFIX=os.path.join(self.root, "wine"),
            WINEARCH="win32",
            WINEDEBUG="-all",
            # No Mono or Gecko: their installers would ask for a window.
            WINEDLLOVERRIDES="mscoree,mshtml=",
            # Wine turns Windows names into Unix ones through the locale's character set.
            LC_ALL="C.UTF-8",
            HOME=os.path.join(self.root, "home"),
        )
        os.makedirs(self.env["HOME"])
        self.processes = []
        self.xvfb = start_x_server(self.env, TIMEOUT)
        self.spawn(["openbox", "--sm-disable"])
        wait_for(lambda: "window id" in self.tool("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"),
                 "the window manager")
        self.run(["wineboot", "-i"], timeout=300)

    def spawn(self, command, stdout=subprocess.DEVNULL, **options):
        process = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL,
                                   stdout=stdout, stderr=subprocess.DEVNULL,
                                   preexec_fn=die_with_parent, **options)
        self.processes.append(process)
        return process

    def run(self, command, timeout=TIMEOUT, **options):
        return subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=timeout,
                              preexec_fn=die_with_parent, **options)

    def tool(self, *command):
        result = self.run(list(command))
        return result.stdout if result.returncode == 0 else ""

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
            process.wait()
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        self.xvfb.kill()
        self.xvfb.wait()
        shutil.rmtree(self.root, ignore_errors=True)

    # Files, as Unix sees them and as Windows names them.

    def path(self, name):
        return os.path.join(self.work, name)

    def windows_path(self, unix_path):
        return "Z:" + unix_path.replace("/", "\\")

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def read_if_there(self, name):
        """The file's bytes, or None while nothing has the name."""
        try:
            return self.read(name)
        except FileNotFoundError:
            return None

    def drive_c(self, *parts):
        return os.path.join(self.env["WINEPREFIX"], "drive_c", *parts)

    # The registry, through the system's own reg.exe.

    def registry(self, key):
        """The values under `key`: name -> (type, data as reg shows it); None without the key."""
        result = self.run(["wine", "reg", "query", key])
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.splitlines():
            match = re.match(r"^\s+(\S+)\s+(REG_\w+)\s+(.*?)\s*$", line)
            if match:
                values[match.group(1)] = (match.group(2), match.group(3))
        return values

    def remove_key(self, key):
        self.run(["wine", "reg", "delete", key, "/f"])

    def store_settings(self, convert_from, convert_to, test_mode):
        for name, value in (("convertFrom", stored_style(convert_from)),
                            ("convertTo", stored_style(convert_to)),
                            ("testMode", int(test_mode))):
            self.run(["wine", "reg", "add", MACHINE_KEY, "/v", name, "/t", "REG_DWORD", "/d",
                      str(value), "/f"])

    def helper(self, *arguments, **options):
        return self.run(["wine", os.environ["TARVELIN_HELPER"], *arguments], **options)


class Copy:
    """One started copy of the program and its main window."""

    def __init__(self, desktop, arguments=(), executable=None, started_elsewhere=False):
        """`started_elsewhere`: the program is started by another program, not here."""
        self.desktop = desktop
        self.process = None if started_elsewhere else desktop.spawn(
            ["wine", executable or os.environ["TARVELIN_EXE"], *arguments], cwd=desktop.work)
        self.window = None

    def find_window(self):
        def visible():
            if self.process is not None and self.process.poll() is not None:
                raise AssertionError("the program ended with %d" % self.process.returncode)
            found = self.desktop.tool("xdotool", "search", "--onlyvisible", "--name",
                                      "^Tarvelin$").split()
            return found[0] if found else None

        self.window = wait_for(visible, "the main window")
        return self.window

    def activate(self):
        self.desktop.tool("xdotool", "windowactivate", "--sync", self.window)
        wait_for(lambda: self.desktop.tool("xdotool", "getactivewindow").strip() == self.window,
                 "the main window to take the focus")

    def toggle_test_mode(self):
        """Alt+T, and the wait until the window has taken it: what comes next (a session's end,
        which is no input) may otherwise overtake the key."""
        before = self.desktop.helper("checked", "&Test mode").stdout.strip()
        self.keys("alt+t")
        wait_for(lambda: self.desktop.helper("checked", "&Test mode").stdout.strip() not in
                 (before, ""), "test mode to change")

    def click(self, caption):
        """A click of the mouse on the control that has this caption now."""
        where = self.desktop.helper("where", caption).stdout.split()
        if len(where) != 2:
            raise AssertionError("no control reads " + caption)
        self.desktop.tool("xdotool", "mousemove", *where, "click", "1")

    def watch_status(self, text):
        """Starts watching the status bar; the result's `seen()` returns once it shows a text
        that begins with `text`."""
        watcher = self.desktop.spawn(["wine", os.environ["TARVELIN_HELPER"], "watch-status",
                                      text], stdout=subprocess.PIPE, text=True)
        if watcher.stdout.readline().strip() != "watching":
            raise AssertionError("the status bar cannot be watched")

        def seen():
            if watcher.stdout.readline().strip() != "seen":
                raise AssertionError("the status bar never showed " + text)
            return time.monotonic()

        watcher.seen = seen
        return watcher

    def keys(self, *keys):
        self.activate()
        for key in keys:
            self.desktop.tool("xdotool", "key", "--clearmodifiers", key)

    def shown_windows(self):
        """The program's windows on the screen: the main window, and a menu while one is open."""
        return len(self.desktop.tool("xdotool", "search", "--onlyvisible", "--classname",
                                     "tarvelin.exe").split())

    def choose(self, menu_key, item_key):
        """A menu command from the keyboard: the item's key once the menu is open."""
        self.activate()
        before = self.shown_windows()
        self.desktop.tool("xdotool", "key", "--clearmodifiers", menu_key)
        wait_for(lambda: self.shown_windows() > before, "the menu to open")
        self.desktop.tool("xdotool", "key", "--clearmodifiers", item_key)

    def state(self):
        text = self.desktop.tool("xprop", "-id", self.window, "WM_STATE")
        match = re.search(r"window state: (\w+)", text)
        return match.group(1) if match else None

    def exit_by_menu(self):
        """File, Exit from the keyboard."""
        self.choose("alt+f", "x")
        self.expect_end()

    def expect_end(self, status=0):
        try:
            self.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end")
        if self.process.returncode != status:
            raise AssertionError("the program ended with %d" % self.process.returncode)


class OnOneDesktop(unittest.TestCase):
    """Tests that take turns on one desktop and its prefix, each with an empty work folder."""

    @classmethod
    def setUpClass(cls):
        cls.desktop = WineDesktop()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def setUp(self):
        d = self.desktop
        for name in os.listdir(d.work):
            os.remove(d.path(name))


class Window(OnOneDesktop):
    def setUp(self):
        super().setUp()
        for key in (MACHINE_KEY, USER_KEY):
            self.desktop.remove_key(key)

    def helper(self, *arguments):
        result = self.desktop.helper(*arguments)
        self.assertEqual(result.returncode, 0, result.stderr)

    def wait_for_file(self, name):
        return wait_for(lambda: self.desktop.read_if_there(name), name)

    def test_command_line_files_convert_by_alt_s_and_exit_saves_the_four_values(self):
        d = self.desktop
        first = d.write("notes one.txt", b"a\nb\n")
        second = d.write("\u65e5\u672c.txt", b"c\rd\r")
        copy = Copy(d, [d.windows_path(first), d.windows_path(second)])
        copy.find_window()
        copy.keys("alt+s")
        # Auto Detect to DOS (PC), in test mode: beside each file.
        self.assertEqual(self.wait_for_file("notes one.txt.tLv"), b"a\r\nb\r\n")
        self.assertEqual(self.wait_for_file("\u65e5\u672c.txt.tLv"), b"c\r\nd\r\n")
        self.assertEqual(d.read("notes one.txt"), b"a\nb\n")
        copy.exit_by_menu()
        values = d.registry(MACHINE_KEY)
        self.assertEqual(values["fileSpec"], ("REG_SZ", d.windows_path(d.work) + "\\*.*"))
        self.assertEqual(values["convertFrom"], ("REG_DWORD", "0x%x" % stored_style(3)))
        self.assertEqual(values["convertTo"], ("REG_DWORD", "0x%x" % stored_style(2)))
        self.assertEqual(values["testMode"], ("REG_DWORD", "0x1"))

    def test_second_start_restores_the_minimised_first_and_ends(self):
        d = self.desktop
        first = Copy(d)
        first.find_window()
        d.tool("xdotool", "windowminimize", "--sync", first.window)
        wait_for(lambda: first.state() == "Iconic", "the window to be minimised")
        second = Copy(d, [d.windows_path(d.write("second.txt", b"x\n"))])
        second.expect_end()
        wait_for(lambda: first.state() == "Normal", "the first window to be restored")
        # The second copy's file went nowhere: the first converts only its own (empty) list.
        first.keys("alt+s")
        time.sleep(1)
        self.assertFalse(os.path.exists(d.path("second.txt.tLv")))
        first.exit_by_menu()

    def test_killed_copy_saves_nothing_and_does_not_block_the_next_start(self):
        d = self.desktop
        first = Copy(d)
        first.find_window()
        first.keys("alt+t")
        # Killed, not closed: the system takes its name back with the process.
        first.process.kill()
        first.process.wait(timeout=TIMEOUT)
        wait_for(lambda: not d.tool("xdotool", "search", "--onlyvisible", "--name",
                                    "^Tarvelin$").split(), "the killed window to go")
        # The key was made as the window opened, but nothing went into it.
        self.assertEqual(d.registry(MACHINE_KEY), {})
        second = Copy(d)
        second.find_window()
        second.exit_by_menu()
        self.assertEqual(d.registry(MACHINE_KEY)["testMode"], ("REG_DWORD", "0x1"))

    def test_dropped_files_are_listed_and_converted(self):
        d = self.desktop
        copy = Copy(d)
        copy.find_window()
        names = [d.write("dropped %d with a name longer than the eighty characters of a drop "
                         "buffer.txt" % i, b"x\ny\n") for i in range(2)]
        self.helper("drop", *(d.windows_path(name) for name in names))
        copy.keys("alt+s")
        for name in names:
            self.assertEqual(self.wait_for_file(os.path.basename(name) + ".tLv"), b"x\r\ny\r\n")
        copy.exit_by_menu()

    def test_machine_key_without_write_access_keeps_the_settings_in_the_users_key(self):
        d = self.desktop
        self.helper("lock-machine-key")
        try:
            copy = Copy(d)
            copy.find_window()
            copy.toggle_test_mode()  # off
            copy.exit_by_menu()
            self.assertEqual(d.registry(MACHINE_KEY), {})
            self.assertEqual(d.registry(USER_KEY)["testMode"], ("REG_DWORD", "0x0"))
            # The next start reads the user's key: test mode is off, the file changes in place.
            name = d.write("in place.txt", b"p\nq\n")
            copy = Copy(d, [d.windows_path(name)])
            copy.find_window()
            copy.keys("alt+s")
            wait_for(lambda: d.read_if_there("in place.txt") == b"p\r\nq\r\n",
                     "the file converted")
            self.assertFalse(os.path.exists(d.path("in place.txt.tLv")))
            copy.exit_by_menu()
        finally:
            self.helper("unlock-machine-key")

    # A run of many small files, in place from Unix to DOS (PC), interrupted one second in: the
    # worker's status lines must leave room for the user's input, and input that came during the
    # run must never act on the idle window after it. Each file is then converted once or not at
    # all, the converted ones first in the list.

    FILES = 1000

    def start_run_of_small_files(self, before_start=lambda copy: None):
        d = self.desktop
        names = ["f%04d.txt" % i for i in range(self.FILES)]
        for name in names:
            d.write(name, UNIX_TEXT)
        d.store_settings(convert_from=0, convert_to=2, test_mode=False)
        copy = Copy(d)
        copy.find_window()
        before_start(copy)
        copy.keys("Return")  # Add: the pattern is the folder's *.*
        copy.keys("alt+s")
        wait_for(lambda: d.read_if_there(names[0]) == DOS_TEXT, "the first file converted")
        return copy, names

    def converted_once_in_order(self, names):
        """How many files were converted, after checking that each was converted once at most
        and that no file was converted after one that was not."""
        kinds = {DOS_TEXT: "d", UNIX_TEXT: "u"}
        shape = "".join(kinds.get(wait_for(lambda: self.desktop.read_if_there(name), name), "?")
                        for name in names)
        # d: converted once, u: as it was, ?: converted again (CR CR LF).
        self.assertRegex(shape, "^d*u*$")
        return shape.count("d")

    def interrupt_one_second_in(self, interrupt):
        copy, names = self.start_run_of_small_files()
        time.sleep(1)
        watcher = copy.watch_status("Interrupted")
        self.assertNotEqual(self.desktop.read_if_there(names[-1]), DOS_TEXT,
                            "the run ended before it could be interrupted")
        asked = time.monotonic()
        interrupt(copy)
        self.assertLess(watcher.seen() - asked, 0.5)
        copy.exit_by_menu()
        self.assertLess(self.converted_once_in_order(names), len(names))

    def test_stop_clicked_during_a_run_of_small_files_stops_it_and_starts_nothing(self):
        self.interrupt_one_second_in(lambda copy: copy.click("&Stop Conversion"))

    def test_esc_during_a_run_of_small_files_stops_it(self):
        self.interrupt_one_second_in(lambda copy: copy.keys("Escape"))

    def test_close_box_during_a_run_of_small_files_ends_the_program_at_once(self):
        d = self.desktop
        # The close box the program draws itself, as on Windows, where a click on it is input.
        where = []
        d.run(["wine", "reg", "add", X11_DRIVER_KEY, "/v", "Decorated", "/d", "N", "/f"])
        try:
            copy, names = self.start_run_of_small_files(
                lambda copy: where.extend(d.helper("where-close-box").stdout.split()))
        finally:
            d.run(["wine", "reg", "delete", X11_DRIVER_KEY, "/v", "Decorated", "/f"])
        time.sleep(1)
        asked = time.monotonic()
        d.tool("xdotool", "mousemove", *where, "click", "1")
        copy.expect_end()
        self.assertLess(time.monotonic() - asked, 2)
        self.assertLess(self.converted_once_in_order(names), len(names))

    def test_logoff_closes_the_window_and_saves(self):
        d = self.desktop
        copy = Copy(d)
        copy.find_window()
        copy.toggle_test_mode()
        d.run(["wineboot", "--end-session"])
        copy.expect_end()
        self.assertEqual(d.registry(MACHINE_KEY)["testMode"], ("REG_DWORD", "0x0"))


class CommandLine(OnOneDesktop):
    """tarvelin-cli.exe under Wine, on files as a Unix user has them."""

    def cli(self, *arguments):
        return self.desktop.run(["wine", os.environ["TARVELIN_CLI"], *arguments],
                                cwd=self.desktop.work)

    def test_conversion_keeps_the_unix_mode_in_place_and_gives_it_to_the_tlv_file(self):
        d = self.desktop
        for mode in (0o644, 0o600):
            with self.subTest(mode=oct(mode)):
                name = "mode %o.txt" % mode
                os.chmod(d.write(name, b"a\nb\n"), mode)
                self.assertEqual(self.cli("--to=dos", name).returncode, 0)
                self.assertEqual(self.cli("--to=dos", "--in-place", name).returncode, 0)
                self.assertEqual(d.read(name), b"a\r\nb\r\n")
                for result in (name, name + ".tLv"):
                    self.assertEqual(oct(os.stat(d.path(result)).st_mode & 0o7777), oct(mode),
                                     result)


class Installer(unittest.TestCase):
    PROGRAM = "C:\\Program Files\\Tarvelin\\tarvelin.exe"
    UNINSTALLER = "C:\\Program Files\\Tarvelin\\uninstall.exe"

    def setUp(self):
        self.desktop = WineDesktop()

    def tearDown(self):
        self.desktop.close()

    def install(self):
        result = self.desktop.run(["wine", os.environ["TARVELIN_SETUP"], "/S"])
        self.assertEqual(result.returncode, 0)

    def shortcut(self):
        return self.desktop.drive_c("ProgramData", "Microsoft", "Windows", "Start Menu",
                                    "Programs", "Tarvelin.lnk")

    def documents(self):
        profile = self.desktop.run(["wine", "cmd", "/c", "echo", "%USERPROFILE%"]).stdout.strip()
        return profile + "\\Documents"

    def answer(self, window, key):
        self.desktop.tool("xdotool", "windowactivate", "--sync", window)
        self.desktop.tool("xdotool", "key", "--clearmodifiers", key)

    def uninstaller_windows(self):
        return self.desktop.tool("xdotool", "search", "--onlyvisible", "--name",
                                 "^Tarvelin .* Uninstall").split()

    def test_start_menu_entry_starts_the_window_in_the_users_documents(self):
        d = self.desktop
        self.install()
        start_menu = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\"
        d.spawn(["wine", "start", start_menu + "Tarvelin.lnk"])
        copy = Copy(d, started_elsewhere=True)
        copy.find_window()
        copy.choose("alt+f", "x")
        saved = wait_for(lambda: (d.registry(MACHINE_KEY) or {}).get("fileSpec"), "the settings")
        self.assertEqual(saved[1], self.documents() + "\\*.*")

    def test_uninstaller_asks_whether_the_settings_go_too(self):
        d = self.desktop
        self.install()
        for key in (MACHINE_KEY, USER_KEY):
            d.run(["wine", "reg", "add", key, "/v", "testMode", "/t", "REG_DWORD", "/d", "0",
                   "/f"])
        # Uninstall, then Yes to the question that comes in a box of its own: both keys go.
        d.spawn(["wine", self.UNINSTALLER])
        pages = wait_for(self.uninstaller_windows, "the uninstaller")[0]
        self.answer(pages, "Return")
        box = wait_for(lambda: [w for w in self.uninstaller_windows() if w != pages],
                       "the question")[0]
        self.answer(box, "y")
        wait_for(lambda: d.registry(MACHINE_KEY) is None and d.registry(USER_KEY) is None,
                 "the settings to go")


    def test_silent_install_starts_and_the_uninstaller_removes_it(self):
        d = self.desktop
        self.install()
        folder = d.drive_c("Program Files", "Tarvelin")
        self.assertEqual(sorted(os.listdir(folder)), ["LICENSE.txt", "tarvelin-cli.exe",
                                                      "tarvelin.exe", "tarvelin.txt",
                                                      "uninstall.exe"])
        shortcut = self.shortcut()
        self.assertTrue(os.path.exists(shortcut))
        uninstall = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarvelin"
        self.assertEqual(d.registry(uninstall)["QuietUninstallString"][1],
                         '"C:\\Program Files\\Tarvelin\\uninstall.exe" /S')
        with open(os.path.join(folder, "tarvelin.txt"), "rb") as f:
            manual = f.read()
        self.assertIn(b"\r\n", manual)
        self.assertNotIn(b"\n", manual.replace(b"\r\n", b""))

        copy = Copy(d, executable=self.PROGRAM)
        copy.find_window()
        copy.exit_by_menu()

        result = d.run(["wine", self.UNINSTALLER, "/S"])
        self.assertEqual(result.returncode, 0)
        # The uninstaller runs on from a copy of itself, so that it can remove its own file.
        wait_for(lambda: not os.path.exists(folder), "the program folder to go")
        self.assertFalse(os.path.exists(shortcut))
        self.assertIsNone(d.registry(uninstall))
        # Asked nothing, it keeps the settings.
        self.assertEqual(d.registry(MACHINE_KEY)["testMode"], ("REG_DWORD", "0x1"))


if __name__ == "__main__":
    unittest.main()
