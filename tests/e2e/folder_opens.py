#!/usr/bin/env python3
"""Counts how often the folders of a tree are opened, as seen by the kernel.

    folder_opens.py <tree> <count file>

Watches every folder below <tree> (inotify) and rewrites <count file> with
the number of openings of those folders so far, about ten times a second,
until it is killed. "ready" is written first, once every folder is watched.
Whoever opens a folder to list it is counted, whatever program it is, so a
walk that goes on shows as a growing count.
"""
import ctypes
import os
import select
import struct
import sys
import time

IN_OPEN = 0x00000020
IN_ISDIR = 0x40000000
IN_Q_OVERFLOW = 0x00004000
IN_NONBLOCK = 0o4000
IN_ONLYDIR = 0x01000000


def main():
    tree, count_file = sys.argv[1], sys.argv[2]
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    fd = libc.inotify_init1(IN_NONBLOCK)
    if fd < 0:
        sys.exit("inotify_init1 failed: errno %d" % ctypes.get_errno())
    for folder, _, _ in os.walk(tree):
        if libc.inotify_add_watch(fd, os.fsencode(folder),
                                  IN_OPEN | IN_ONLYDIR) < 0:
            sys.exit("cannot watch %s: errno %d" % (folder, ctypes.get_errno()))

    def write(text):
        with open(count_file + ".tmp", "w") as out:
            out.write(text)
        os.replace(count_file + ".tmp", count_file)

    # Watching opened every folder once; those openings are not counted.
    while True:
        try:
            if not os.read(fd, 1 << 16):
                break
        except BlockingIOError:
            break
    write("ready")
    opens = 0
    last_written = 0.0
    header = struct.calcsize("iIII")
    while True:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                data = os.read(fd, 1 << 16)
            except BlockingIOError:
                data = b""
            offset = 0
            while offset + header <= len(data):
                _, mask, _, length = struct.unpack_from("iIII", data, offset)
                offset += header + length
                if mask & IN_Q_OVERFLOW:
                    sys.exit("too many events to count")
                # An opened watched folder reports itself without a name,
                # and to its parent's watch with one; count the first only.
                if mask & IN_OPEN and mask & IN_ISDIR and length == 0:
                    opens += 1
        now = time.monotonic()
        if now - last_written >= 0.1:
            write(str(opens))
            last_written = now


if __name__ == "__main__":
    main()
