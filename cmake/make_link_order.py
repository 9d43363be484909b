#!/usr/bin/env python3
"""Writes the game library's link order: its functions in the order a headless run of the
demo zone first executes them (start-up, the zone's first load, then its frames).

A release build links the library with this order (see cmake/Qzt.cmake), so that the code a
zone load runs once lies together instead of spread over the whole library: the load spends
a good part of its time fetching code it has never run, and packed code is fetched in long
runs. A function missing from the list (renamed or new) is placed after the listed ones, so a
stale list only loses some of the gain; run this again after large changes.

Usage: cmake/make_link_order.py [BUILD_DIR] [--seconds N]
Needs valgrind (its "lackey" tool reports every block of code the run executes) and nm.
"""
import argparse
import bisect
import os
import re
import subprocess
import sys
import tempfile

LIBRARY = "libqzt_game.so"
HERE = os.path.dirname(os.path.abspath(__file__))
ORDER_FILE = os.path.join(HERE, "qzt_game.order")


def first_blocks(build, seconds, scratch):
    """The addresses of the run's code blocks in the order of their first run, and the load
    address of the library in that run (from the dynamic loader's report)."""
    loader_log = os.path.join(scratch, "loader")
    env = dict(os.environ, LD_DEBUG="files", LD_DEBUG_OUTPUT=loader_log)
    read_end, write_end = os.pipe()
    command = ["valgrind", "--tool=lackey", "--trace-superblocks=yes", "--log-fd=%d" % write_end,
               os.path.join(build, "qzt"), "--data", os.path.join(build, "data"), "--headless",
               "--fixed-step", "--seconds", str(seconds), "--exec", "loadmap demo_zone"]
    process = subprocess.Popen(command, env=env, pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    os.close(write_end)
    seen, order = set(), []
    with os.fdopen(read_end, "r", errors="replace") as trace:
        for line in trace:
            if line.startswith("SB "):
                address = line[3:].strip()
                if address not in seen:
                    seen.add(address)
                    order.append(int(address, 16))
    if process.wait() != 0:
        sys.exit("make_link_order: the traced run failed: " + " ".join(command))
    base = None
    for name in os.listdir(scratch):
        if not name.startswith("loader"):
            continue
        with open(os.path.join(scratch, name), errors="replace") as log:
            text = log.read()
        match = re.search(r"file=\S*" + re.escape(LIBRARY) + r" \[0\];  generating link map\s*\n"
                          r"\s*\d+:\s*dynamic: 0x[0-9a-f]+\s+base: (0x[0-9a-f]+)", text)
        if match:
            base = int(match.group(1), 16)
    if base is None:
        sys.exit("make_link_order: the loader did not report where " + LIBRARY + " was loaded")
    return order, base


def functions(library):
    """(start, size, name) of the library's functions, one name per address: the plain name
    rather than a local alias of it."""
    listing = subprocess.run(["nm", "-S", "--defined-only", library], capture_output=True, text=True,
                             check=True).stdout
    by_address = {}
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) != 4 or fields[2] not in "tTwW":
            continue
        address, size, name = int(fields[0], 16), int(fields[1], 16), fields[3]
        kept = by_address.get(address)
        if kept is None or ("." in kept[1] and "." not in name):
            by_address[address] = (size, name)
    return sorted((address, size, name) for address, (size, name) in by_address.items())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--seconds", type=int, default=2)
    arguments = parser.parse_args()
    library = os.path.join(arguments.build, LIBRARY)
    with tempfile.TemporaryDirectory() as scratch:
        blocks, base = first_blocks(arguments.build, arguments.seconds, scratch)
    table = functions(library)
    starts = [start for start, _, _ in table]
    seen, order = set(), []
    for address in blocks:
        offset = address - base
        at = bisect.bisect_right(starts, offset) - 1
        if at < 0:
            continue
        start, size, name = table[at]
        # Split-off cold parts stay where the compiler put them, with the other cold code.
        if not start <= offset < start + max(size, 1) or ".cold" in name:
            continue
        name = name.replace(".localalias", "")
        if name not in seen:
            seen.add(name)
            order.append(name)
    if not order:
        sys.exit("make_link_order: no function of " + LIBRARY + " was traced")
    with open(ORDER_FILE, "w") as out:
        out.write("# The game library's functions in the order a headless run of the demo zone first\n"
                  "# runs them; written by cmake/make_link_order.py, read by the release link.\n")
        out.write("\n".join(order) + "\n")
    print("make_link_order: %d functions written to %s" % (len(order), ORDER_FILE))


if __name__ == "__main__":
    main()
