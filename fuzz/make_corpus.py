#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz harnesses into fuzz/corpus/<harness>/.

Each seed is a small, well-formed (or deliberately damaged) input that shows
the fuzzer the shape of the format; run again to rebuild them."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def text(s, cap):
    b = s.encode("latin-1")[:cap]
    return bytes([len(b)]) + b + bytes(cap - len(b))


def dir_header(files):
    h = bytearray(86)
    struct.pack_into("<H", h, 7, files)
    return bytes(h)


def dir_entry(name, desc, times, active=True, offline=False, length=8, date=(94, 3, 7)):
    r = bytearray(86)
    r[0] = 1 if active else 0
    r[1:14] = text(name, 12)
    r[14:55] = text(desc, 40)
    struct.pack_into("<H", r, 55, length)
    r[59:62] = bytes(date)
    r[70:73] = struct.pack("<I", times)[:3]
    r[73:76] = text("", 2)
    r[76] = 1 if offline else 0
    r[77:86] = text("", 8)
    return bytes(r)


def dir_file(entries):
    return dir_header(len(entries)) + b"".join(dir_entry(*e) for e in entries)


def dls(records):
    return b"".join(text(n, 12) + struct.pack("<I", c)[:3] for n, c in records)


def config(paths, version=177, size=2432):
    b = bytearray(2432)
    b[0:31] = text("SEED BOARD", 30)
    offsets = [39, 80, 521, 678, 760]
    for off, p in zip(offsets, paths[:5]):
        b[off:off + 41] = text(p, 40)
    struct.pack_into("<H", b, 846, version)
    if len(paths) > 5:
        b[1363:1404] = text(paths[5], 40)
    if len(paths) > 6:
        b[2391:2432] = text(paths[6], 40)
    return bytes(b[:size])


def write(harness, name, data):
    d = os.path.join(HERE, "corpus", harness)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


entries = [("ALPHA.ZIP", "First file", 12), ("BETA.ARC", "Second", 70000),
           ("OLD.ZIP", "inactive", 3, False), ("GAMMA.LZH", "Offline one", 9, True, True)]
write("dir_file", "three_entries", dir_file(entries))
write("dir_file", "header_only", dir_header(0))
write("dir_file", "partial_last", dir_file(entries)[:-20])
write("dir_file", "long_lengths", dir_header(1) + bytes([1, 255]) + b"N" * 84)

write("dls_file", "matching", dls([("FILE", 5), ("OTHER.ZIP", 65536)]))
write("dls_file", "empty", b"")
write("dls_file", "partial", dls([("FILE", 5)]) + b"\x05OTHER")
write("dls_file", "long_length", bytes([255]) + b"X" * 15)
# More records than the .DIR of the harness (7 with its header), so that the
# area's names are indexed: repeated names before and after record 7, a
# name of 12 characters, and one with the incomplete last record.
beyond = [("OLD%d.ZIP" % i, i) for i in range(6)] + [("FILE", 5), ("OTHER.ZIP", 7), ("FILE", 9),
                                                     ("LONGERNAME.Z", 3), ("OTHER.ZIP", 1)]
write("dls_file", "beyond_dir", dls(beyond))
write("dls_file", "beyond_dir_partial", dls(beyond) + b"\x01A")

write("config", "full", config(["C:\\SL", "C:\\SL\\TEXT", "c:\\sl\\data\\", "", "C:\\MAIL", "C:\\CHAT", "D:\\ALT"]))
write("config", "v173", config(["C:\\SL"], version=173))
write("config", "short846", config(["C:\\SL", "C:\\SL"], size=846))
write("config", "one_byte", b"\x01")
write("config", "empty", b"")  # once read with memcpy from a null buffer

write("def_file", "lines", b"UPLOADS;New uploads;C:\\A\\\r\nA;one field\r\nno separator\r\n;;;\r\nX;a;b;C:\\A\r\n\x1aafter")
write("def_file", "lf_only", b"A;Area;C:\\A\nB;Other;C:\\B\n")
write("def_file", "long_line", b"A" * 300 + b";desc;C:\\A\r\n")

write("name_list", "names", b"uploads\r\nC:\\SL\\FILES\\GAMES.DIR\r\n\r\n  spaced  \r\nd:x.y\r\n\x1a")
write("name_list", "lf", b"one\ntwo\nthree")

for i, params in enumerate([["-s", "-d", "-f=REPORT.TXT", "-p"], ["-10", "-b", "-cs", "-cf"],
                            ["-e=TXT", "-l=@LIST", "-l=c:\\sl\\uploads.dir"], ["-i=C:", "-n", "-007"],
                            ["-f=A", "-e=B"], ["/?"], ["-l=@", "-101"]]):
    write("options", "params%d" % i, "\n".join(params).encode())


def section(kind, area, body):
    return bytes([kind | (area << 3)]) + struct.pack("<H", len(body)) + body


write("whole_run", "history_file_printer", bytes([1 | 2 | 8 | 16, 0, 0, 0, 0]))
write("whole_run", "per_area_files", bytes([1 | 2 | 4, 0, 0, 0, 0]))
write("whole_run", "all_time", bytes([0, 10 << 3, 0, 0, 0]))
write("whole_run", "fault_write", bytes([1 | 2 | 8 | 16, 4, 40, 0, 2]))
write("whole_run", "damaged_areas", bytes([1 | 2, 2, 0, 0, 0])
      + section(2, 1, dir_file(entries)[:-9])
      + section(3, 2, dls([("SAME.ZIP", 1)]) + b"\x03ab")
      + section(4, 0, b"a0\r\na2\r\n")
      + section(6, 3, b""))
write("whole_run", "own_config", bytes([1, 0, 0, 0, 0])
      + section(0, 0, config(["C:\\SYS", "c:\\sys"], version=174))
      + section(1, 1, b"A1;Only;C:\\A1\\\r\n"))
