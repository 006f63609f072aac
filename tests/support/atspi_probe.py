#!/usr/bin/python3
"""What a screen reader learns of a program, through the accessibility bus (AT-SPI).

Runs under the system's Python, which has pyatspi, on the bus that DBUS_SESSION_BUS_ADDRESS
names; the end-to-end tests start it as a child with their desktop's environment.

    atspi_probe.py tree PID      prints the program's objects, one JSON object a line:
                                 {"role", "name", "text", "states", "depth"}
    atspi_probe.py listen PID    prints the program's events as they come, one JSON object a
                                 line: {"type", "role", "name", "detail"}; "ready" first. PID 0
                                 listens to every program, as a screen reader does
"""

import json
import sys

import pyatspi


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def text_of(accessible):
    try:
        text = accessible.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, text.characterCount)


def describe(accessible, depth=None):
    entry = {"role": accessible.getRoleName(), "name": accessible.name,
             "text": text_of(accessible),
             "states": sorted(pyatspi.stateToString(s)
                              for s in accessible.getState().getStates())}
    if depth is not None:
        entry["depth"] = depth
    return entry


def print_line(entry):
    print(json.dumps(entry), flush=True)


def tree(pid):
    app = application(pid)
    if app is None:
        return 1

    def walk(accessible, depth):
        print_line(describe(accessible, depth))
        for i in range(accessible.childCount):
            child = accessible.getChildAtIndex(i)
            if child is not None:
                walk(child, depth + 1)

    walk(app, 0)
    return 0


def listen(pid):
    def heard(event):
        try:
            if pid and event.source.get_process_id() != pid:
                return
            entry = {"type": event.type, "role": event.source.getRoleName(),
                     "name": event.source.name, "detail": event.any_data
                     if isinstance(event.any_data, str) else None}
        except Exception:  # an object gone meanwhile
            return
        print_line(entry)

    pyatspi.Registry.registerEventListener(
        heard, "object:property-change:accessible-name", "object:text-changed",
        "object:state-changed", "object:children-changed", "object:announcement")
    print_line({"type": "ready"})
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    command, pid = sys.argv[1], int(sys.argv[2])
    sys.exit({"tree": tree, "listen": listen}[command](pid))
