#!/usr/bin/env python3
"""Checks the layering of the libraries (see CMakeLists.txt beside this file).

usage: check_layers.py LAYERS_TSV BUILD_DIR EXECUTABLE...
The executables are ones built from the engine and tarvelin-cli alone; none may need a Qt or
GLib shared object.
"""
import os
import re
import subprocess
import sys

TOOLKIT = re.compile(r"qt|glib|gio|gobject", re.IGNORECASE)
TOOLKIT_FREE = {"tarvelin_io", "tarvelin_convert", "tarvelin_worker", "tarvelin_cli"}


def main():
    table, build_dir, executables = sys.argv[1], sys.argv[2], sys.argv[3:]
    layers, links, problems = {}, {}, []
    for line in open(table, encoding="utf-8").read().splitlines():
        target, layer, folder, linked, sources = line.split("\t")
        layers[target] = int(layer)
        links[target] = [name for name in linked.split("|") if name]
        for source in filter(None, sources.split("|")):
            path = os.path.normpath(os.path.join(folder, source))
            if path.startswith(os.path.abspath(build_dir) + os.sep):
                continue  # generated
            if os.path.commonpath([path, folder]) != folder:
                problems.append(f"{target} compiles {path}, outside its folder {folder}")

    for target, linked in links.items():
        for name in linked:
            if name in layers and layers[name] >= layers[target] and name != target:
                problems.append(f"{target} (layer {layers[target]}) links {name} "
                                f"(layer {layers[name]})")

    def reach(target, seen):
        for name in links.get(target, []):
            if name not in seen:
                seen.add(name)
                reach(name, seen)
        return seen

    for target in TOOLKIT_FREE & layers.keys():
        for name in sorted(reach(target, set())):
            if TOOLKIT.search(name):
                problems.append(f"{target} reaches {name}")

    for executable in executables:
        dynamic = subprocess.run(["readelf", "-d", executable], check=True,
                                 capture_output=True, text=True).stdout
        for needed in re.findall(r"\(NEEDED\).*\[(.*)\]", dynamic):
            if TOOLKIT.search(needed):
                problems.append(f"{os.path.basename(executable)} needs {needed}")

    for problem in problems:
        print(problem)
    print(f"{len(layers)} libraries and {len(executables)} executables checked")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
