#!/usr/bin/env python3
"""--json=: the documents the real binary writes, validated against the
shipped JSON Schema (share/zorvane-report.schema.json) with Debian's
python3-jsonschema: on copies of the example board (as
scripts/run-example.sh runs it) in several option sets, and on a board whose
texts are hostile (control bytes, ESC sequences, <, &, quotes, colour codes,
CP437 bytes, texts as long as the fields hold, dates that are no dates).
Each document is UTF-8 without a byte order mark, with LF line ends and its
members in the documented order, and the hostile texts read back as their
CP437 bytes. A table of mutated documents (a member missing, one too many,
a wrong type) must each fail the schema.

  json_report_test.py ZORVANE_BINARY SOURCE_DIR

Exits 77 (skipped) when no validator for draft 2020-12 is installed.
"""
import datetime
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

DEBIAN_PYTHON = "/usr/bin/python3"

# Debian's validator is the one meant: run by Debian's interpreter.
if (os.path.exists(DEBIAN_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(DEBIAN_PYTHON)
        and "ZORVANE_JSON_TEST_REEXEC" not in os.environ):
    os.environ["ZORVANE_JSON_TEST_REEXEC"] = "1"
    os.execv(DEBIAN_PYTHON, [DEBIAN_PYTHON] + sys.argv)

try:
    import jsonschema
    Validator = jsonschema.Draft202012Validator
except (ImportError, AttributeError):
    print("SKIP: no JSON Schema validator for draft 2020-12 (scripts/setup.sh installs python3-jsonschema)")
    sys.exit(77)

if len(sys.argv) != 3:
    print(__doc__)
    sys.exit(2)
BINARY = os.path.realpath(sys.argv[1])
SOURCE = os.path.realpath(sys.argv[2])
SCHEMA_PATH = os.path.join(SOURCE, "share", "zorvane-report.schema.json")

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)
    return ok


with open(SCHEMA_PATH, encoding="utf-8") as f:
    SCHEMA = json.load(f)
Validator.check_schema(SCHEMA)
VALIDATOR = Validator(SCHEMA, format_checker=Validator.FORMAT_CHECKER)

TOP_KEYS = ["generator", "board", "generated", "mode", "count", "reports"]
REPORT_KEYS = ["name", "description", "area_dir", "period", "totals", "entries"]
ENTRY_KEYS = ["rank", "name", "size_bytes", "size", "downloads", "date", "date_text", "description", "offline",
              "area"]


def ordered(pairs):
    """Objects as lists of pairs, so that the order of members is seen."""
    return pairs


def member_order_ok(doc_pairs):
    keys = [k for k, _ in doc_pairs]
    if keys != TOP_KEYS:
        return "top level: " + str(keys)
    reports = dict(doc_pairs)["reports"]
    for r in reports:
        if [k for k, _ in r] != REPORT_KEYS:
            return "report: " + str([k for k, _ in r])
        rd = dict(r)
        if [k for k, _ in rd["period"]] != ["from", "to"]:
            return "period"
        if [k for k, _ in rd["totals"]] != ["files", "downloads", "bytes"]:
            return "totals"
        for e in rd["entries"]:
            if [k for k, _ in e] != ENTRY_KEYS:
                return "entry: " + str([k for k, _ in e])
    gen = dict(doc_pairs)["generator"]
    if [k for k, _ in gen] != ["name", "version"]:
        return "generator"
    return ""


def short_escapes(raw):
    """The JSON short escapes of control characters (\\b \\f \\n \\r \\t) used in the document's strings."""
    found = []
    at = 0
    while True:
        at = raw.find("\\", at)
        if at < 0:
            return found
        if raw[at + 1] in "bfnrt":
            found.append(raw[at:at + 2])
        at += 2


def read_document(path, label):
    """The document at `path`, checked as bytes, then parsed; None when it cannot be."""
    if not check(os.path.isfile(path), label + ": no document at " + path):
        return None
    with open(path, "rb") as f:
        data = f.read()
    check(not data.startswith(b"\xef\xbb\xbf"), label + ": starts with a byte order mark")
    check(b"\r" not in data, label + ": holds a CR (line ends are LF)")
    check(data.endswith(b"}\n"), label + ": does not end with '}' and LF")
    check(all(b >= 0x20 or b == 0x0A for b in data) and 0x7F not in data,
          label + ": a control byte other than LF is written as it is")
    try:
        raw = data.decode("utf-8", errors="strict")
    except UnicodeDecodeError as e:
        check(False, label + ": not UTF-8: " + str(e))
        return None
    check(short_escapes(raw) == [], label + ": short escapes " + str(short_escapes(raw)[:5]) + " in place of \\u00XX")
    pairs = json.loads(raw, object_pairs_hook=ordered)
    order = member_order_ok(pairs)
    check(order == "", label + ": members out of order at " + order)
    doc = json.loads(raw)
    errors = sorted(VALIDATOR.iter_errors(doc), key=lambda e: list(e.path))
    for e in errors[:5]:
        check(False, label + ": invalid at " + "/".join(str(p) for p in e.path) + ": " + e.message)
    return doc


def run(args, cwd, env):
    full_env = {"PATH": "/usr/bin:/bin", "TZ": os.environ.get("TZ", "UTC")}
    full_env.update(env)
    return subprocess.run([BINARY] + args, cwd=cwd, env=full_env, capture_output=True, timeout=60)


def titles(stdout):
    """(name, date in the title) of each report on the screen."""
    text = strip_colour(stdout).decode("latin-1")
    return [(m.group(1), m.group(2)) for m in
            re.finditer(r"Downloads for .*?\((.*)\) (?:as of|from \d\d-\d\d-\d\d to) (\d\d-\d\d-\d\d)\r\n", text)]


def mm_dd_yy(iso):
    y, m, d = iso.split("-")
    return "%s-%s-%s" % (m, d, y[2:])


def temporaries(folder):
    return glob.glob(os.path.join(glob.escape(folder), "**", "*.~zorvane.*"), recursive=True)


def check_against_screen(doc, result, label):
    """The reports are the screen's, in its order, each with the title's date."""
    shown = titles(result.stdout)
    names = [r["name"] for r in doc["reports"]]
    check(names == [n for n, _ in shown], label + ": reports %s, the screen shows %s" % (names, shown))
    for r, (_, date) in zip(doc["reports"], shown):
        check(mm_dd_yy(r["period"]["to"]) == date, label + ": period ends %s, title %s" % (r["period"]["to"], date))


# --- The example board -----------------------------------------------------

def example_copy(work):
    board = os.path.join(work, "example")
    shutil.copytree(os.path.join(SOURCE, "example"), board, symlinks=True)
    # As scripts/run-example.sh gives the history files their date back.
    stamp = datetime.datetime(1995, 6, 1, 12, 0).timestamp()
    for path in glob.glob(os.path.join(board, "**", "*"), recursive=True):
        if path.lower().endswith(".dls"):
            os.utime(path, (stamp, stamp))
    return board


EXAMPLE_CASES = [
    # (label, parameters, document path relative to the board, mode, history dates shown)
    ("all-time, per area", ["-d", "--json=top.json"], "top.json", "all-time", False),
    ("history, per area", ["-s", "-d", "--json=top.json"], "top.json", "since-last-run", True),
    ("global only, 100 entries", ["-100", "--json=Top Downloads.json"], "Top Downloads.json", "all-time", False),
    ("areas only, -5, in a folder", ["-n", "-d", "-5", "--json=out/top.json"], "out/top.json", "all-time", False),
    ("one area by name, colour codes kept elsewhere", ["-l=GAMES", "-cs", "-cf", "-f=REPORT.TXT", "--json=top.json"],
     "top.json", "all-time", False),
    ("no report at all", ["-n", "--json=top.json"], "top.json", "all-time", False),
]


def example_board_cases(tmp):
    for i, (label, args, rel, mode, history) in enumerate(EXAMPLE_CASES):
        work = os.path.join(tmp, "example-%d" % i)
        os.makedirs(work)
        board = example_copy(work)
        os.makedirs(os.path.join(board, "out"))
        r = run(args, board, {"ZORVANE_DRIVE_C": os.path.join(board, "drive_c")})
        if not check(r.returncode == 0, "%s: exit %d: %s" % (label, r.returncode, r.stderr.decode())):
            continue
        doc = read_document(os.path.join(board, rel), label)
        if doc is None:
            continue
        check(doc["mode"] == mode, label + ": mode " + doc["mode"])
        check(doc["board"] == "THE CELLAR BBS", label + ": board " + doc["board"])
        check_against_screen(doc, r, label)
        froms = [r_["period"]["from"] for r_ in doc["reports"] if r_["name"] != "Global"]
        check(any(froms) == history, label + ": period starts " + str(froms))
        check(temporaries(board) == [], label + ": temporaries left: " + str(temporaries(board)))
        if label == "no report at all":
            check(doc["reports"] == [], label + ": reports " + str(doc["reports"]))
        if i == 0:
            yield doc


# --- A board of hostile texts -------------------------------------------------

def field(text, capacity):
    """A length byte and `capacity` bytes, zero-padded (the board's text fields)."""
    text = text[:capacity]
    return bytes([len(text)]) + text + b"\0" * (capacity - len(text))


def config_bytes(sysname):
    rec = bytearray(2432)
    rec[0:31] = field(sysname, 30)
    rec[846:848] = (177).to_bytes(2, "little")
    return bytes(rec)


def dir_bytes(files):
    """NAME.DIR: an 86-byte header (the file count at 7), then one 86-byte record per file."""
    out = bytearray(86)
    out[7:9] = len(files).to_bytes(2, "little")
    for f in files:
        rec = bytearray(86)
        rec[0] = 1 if f.get("active", True) else 0
        rec[1:14] = field(f["name"], 12)
        rec[14:55] = field(f["desc"], 40)
        rec[55:57] = f.get("len", 8).to_bytes(2, "little")
        rec[59:62] = bytes(f.get("date", (90, 1, 1)))
        rec[70:73] = f["times"].to_bytes(3, "little")
        rec[76] = 1 if f.get("offline", False) else 0
        out += rec
    return bytes(out)


HIGH = bytes(range(0x80, 0x100))
HOSTILE_SYSNAME = b"\x1b[5m<b>&amp;\"Q\"\x01\x7f\\RD\xb0\xdb\xfe"
# A definition line's description as long as the line may be (255 bytes in all).
LONG_DESC = (b"<script>&\"'\\YEcol\\NO \x1b[2J\x07\x08\x09\x0b\x0c\x1b\x7f" + HIGH)[:255 - len(b"HOSTILE;;")]
HOSTILE_FILES = [
    {"name": b"\x1b[1mX\x01.ZIP", "desc": HIGH[:40], "times": 0xFFFFFF, "len": 65535, "date": (94, 7, 19)},
    {"name": b"<&\">'.\x7f", "desc": b"\\RDred\\NO \"quoted\" back\\slash </p>", "times": 900, "date": (90, 13, 1)},
    {"name": b"LEAP1900.ZIP", "desc": b"\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f",
     "times": 800, "date": (0, 2, 29)},
    {"name": b"LEAP2000.ZIP", "desc": b"\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f",
     "times": 700, "date": (100, 2, 29), "offline": True},
    {"name": b"LAST.ZIP", "desc": b"year 2155", "times": 600, "date": (255, 12, 31), "len": 0},
    {"name": b"DAYZERO.ZIP", "desc": b"day 0", "times": 500, "date": (95, 6, 0)},
    {"name": b"APRIL31.ZIP", "desc": b"April has 30", "times": 400, "date": (96, 4, 31)},
    {"name": b"ZEROS.ZIP", "desc": b"", "times": 300, "date": (0, 0, 0), "len": 1},
    {"name": HIGH[0x30:0x3C], "desc": HIGH[0x40:0x68], "times": 200, "date": (93, 2, 28), "len": 3},
    {"name": b"GONE.ZIP", "desc": b"removed", "times": 9999, "active": False},
    {"name": b"NEVER.ZIP", "desc": b"never downloaded", "times": 0, "len": 16},
]


def strip_colour(text):
    """A backslash and the two bytes after it removed, as the screen loses them."""
    out = bytearray()
    at = 0
    while at < len(text):
        if text[at] == 0x5C:
            at += 3
            continue
        out.append(text[at])
        at += 1
    return bytes(out)


def as_text(raw):
    """What a board text must read back as: its bytes in CP437, colour codes removed."""
    return strip_colour(raw).decode("cp437")


def calendar(date):
    y, m, d = date
    try:
        return datetime.date(1900 + y, m, d).isoformat()
    except ValueError:
        return None


def hostile_board_case(tmp):
    board = os.path.join(tmp, "hostile")
    os.makedirs(board)
    with open(os.path.join(board, "CONFIG.BBS"), "wb") as f:
        f.write(config_bytes(HOSTILE_SYSNAME))
    # Every system path empty: the board's folder holds FILE1.DEF and the areas.
    with open(os.path.join(board, "FILE1.DEF"), "wb") as f:
        f.write(b"HOSTILE;" + LONG_DESC + b";\r\n")
        f.write(b"A&<\"'>;<i>\x1b[0m\x01 \xc9\xcd\xbb;\r\n")
    with open(os.path.join(board, "HOSTILE.DIR"), "wb") as f:
        f.write(dir_bytes(HOSTILE_FILES))
    with open(os.path.join(board, "A&<\"'>.DIR"), "wb") as f:
        f.write(dir_bytes([{"name": b"ONE.ZIP", "desc": b"\\WHone", "times": 1, "len": 1000}]))

    label = "hostile board"
    r = run(["-d", "-100", "--json=hostile.json"], board, {})
    if not check(r.returncode == 0, "%s: exit %d: %s" % (label, r.returncode, r.stderr.decode())):
        return None
    doc = read_document(os.path.join(board, "hostile.json"), label)
    if doc is None:
        return None
    check_against_screen(doc, r, label)
    check(doc["board"] == as_text(HOSTILE_SYSNAME), label + ": board " + repr(doc["board"]))
    reports = {rep["name"]: rep for rep in doc["reports"]}
    check(list(reports) == ["HOSTILE", "A&<\"'>", "Global"], label + ": reports " + str(list(reports)))
    hostile = reports.get("HOSTILE")
    if hostile is not None:
        check(hostile["description"] == as_text(LONG_DESC), label + ": area description " + repr(hostile["description"]))
        check(hostile["area_dir"].endswith("HOSTILE.DIR"), label + ": area_dir " + hostile["area_dir"])
        active = [f for f in HOSTILE_FILES if f.get("active", True)]
        totals = {"files": len(active), "downloads": sum(f["times"] for f in active),
                  "bytes": sum(f.get("len", 8) * 128 for f in active)}
        check(hostile["totals"] == totals, label + ": totals %s, want %s" % (hostile["totals"], totals))
        ranked = sorted((f for f in active if f["times"] > 0), key=lambda f: -f["times"])
        check(len(hostile["entries"]) == len(ranked), label + ": %d entries" % len(hostile["entries"]))
        for rank, (f, e) in enumerate(zip(ranked, hostile["entries"]), start=1):
            length = f.get("len", 8)
            tenths = (length * 10 + 4) // 8
            y, m, d = f.get("date", (90, 1, 1))
            want = {"rank": rank, "name": as_text(f["name"]), "size_bytes": length * 128,
                    "size": "%d.%dK" % (tenths // 10, tenths % 10), "downloads": f["times"],
                    "date": calendar((y, m, d)), "date_text": "%02d-%02d-%02d" % (m % 100, d % 100, y % 100),
                    "description": as_text(f["desc"]), "offline": f.get("offline", False), "area": "HOSTILE"}
            check(e == want, label + ": entry %d is %r, want %r" % (rank, e, want))
    other = reports.get("A&<\"'>")
    if other is not None:
        check(other["description"] == as_text(b"<i>\x1b[0m\x01 \xc9\xcd\xbb"), label + ": " + repr(other["description"]))
    glob_rep = reports.get("Global")
    if glob_rep is not None and hostile is not None and other is not None:
        check(glob_rep["description"] is None and glob_rep["area_dir"] is None, label + ": the global report's nulls")
        total = {k: hostile["totals"][k] + other["totals"][k] for k in ("files", "downloads", "bytes")}
        check(glob_rep["totals"] == total, label + ": global totals %s, want %s" % (glob_rep["totals"], total))
    check(temporaries(board) == [], label + ": temporaries left: " + str(temporaries(board)))
    return doc


# --- Mutated documents ------------------------------------------------------------

def mutations(doc):
    """(what, the document changed so) that the schema must refuse."""
    report = 0
    entry = ("reports", report, "entries", 0)

    def at(path):
        def get(d):
            for p in path:
                d = d[p]
            return d
        return get

    def delete(path, key):
        return lambda d: at(path)(d).pop(key)

    def setv(path, key, value):
        return lambda d: at(path)(d).__setitem__(key, value)

    top = ()
    rep = ("reports", report)
    return [
        ("no generator", delete(top, "generator")),
        ("no board", delete(top, "board")),
        ("no generated", delete(top, "generated")),
        ("no mode", delete(top, "mode")),
        ("no count", delete(top, "count")),
        ("no reports", delete(top, "reports")),
        ("no generator version", delete(("generator",), "version")),
        ("no report description", delete(rep, "description")),
        ("no report area_dir", delete(rep, "area_dir")),
        ("no period from", delete(rep + ("period",), "from")),
        ("no totals bytes", delete(rep + ("totals",), "bytes")),
        ("no entries", delete(rep, "entries")),
        ("no entry date", delete(entry, "date")),
        ("no entry offline", delete(entry, "offline")),
        ("no entry area", delete(entry, "area")),
        ("an extra top-level member", setv(top, "extra", 1)),
        ("an extra generator member", setv(("generator",), "url", "x")),
        ("an extra report member", setv(rep, "total", 0)),
        ("an extra period member", setv(rep + ("period",), "days", 1)),
        ("an extra totals member", setv(rep + ("totals",), "areas", 1)),
        ("an extra entry member", setv(entry, "path", "x")),
        ("count as a string", setv(top, "count", "10")),
        ("count 0", setv(top, "count", 0)),
        ("an unknown mode", setv(top, "mode", "weekly")),
        ("board null", setv(top, "board", None)),
        ("generated without its offset", setv(top, "generated", "2026-12-25T04:30:00")),
        ("reports an object", setv(top, "reports", {})),
        ("name a number", setv(rep, "name", 7)),
        ("period to null", setv(rep + ("period",), "to", None)),
        ("period from in MM-DD-YY", setv(rep + ("period",), "from", "06-01-95")),
        ("downloads a string", setv(rep + ("totals",), "downloads", "208")),
        ("negative files", setv(rep + ("totals",), "files", -1)),
        ("rank 0", setv(entry, "rank", 0)),
        ("rank a float", setv(entry, "rank", 1.5)),
        ("size_bytes a string", setv(entry, "size_bytes", "1024")),
        ("size without its K", setv(entry, "size", "133.0")),
        ("downloads past 24 bits", setv(entry, "downloads", 1 << 24)),
        ("date a number", setv(entry, "date", 19940719)),
        ("date_text in ISO form", setv(entry, "date_text", "1994-07-19")),
        ("offline a number", setv(entry, "offline", 0)),
        ("description null", setv(entry, "description", None)),
        ("an entry a string", setv(("reports", report, "entries"), 0, "x")),
        ("the generator another program", setv(("generator",), "name", "other")),
    ]


def mutation_cases(doc):
    check(VALIDATOR.is_valid(doc), "mutations: the document itself is invalid")
    for what, change in mutations(doc):
        copy = json.loads(json.dumps(doc))
        change(copy)
        check(not VALIDATOR.is_valid(copy), "mutation not refused by the schema: " + what)


def main():
    with tempfile.TemporaryDirectory(prefix="zorvane-json-") as tmp:
        example_docs = list(example_board_cases(tmp))
        hostile = hostile_board_case(tmp)
        for doc in example_docs + ([hostile] if hostile else []):
            if doc["reports"] and doc["reports"][0]["entries"]:
                mutation_cases(doc)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("json report checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
