#!/usr/bin/env python3
"""The web page of --html= in a real browser: Debian's chromium-headless-shell
(or chromium).

One run of zorvane on a board of hostile texts (tests/tools/html_board.cc)
writes the text report to standard output and the page beside it. Then:

- The page as the browser parsed it (--dump-dom, no script anywhere): every
  table's caption, headings and cells are the text report's title,
  description and values of the same run (its bytes read as CP437, control
  bytes as U+FFFD); each chart has one bar per row, its count that row's and
  its length proportional to it; no element or attribute that runs, loads or
  links anything exists, so the board's markup stayed text; the security
  policy is there; each report's totals are the text report's --totals line
  and add up; the time of the run is now.
- The layout, measured by a wrapper page that holds the unchanged page in
  iframes 360 and 1280 px wide (the page's own policy forbids script, so the
  measuring script runs outside it, reading the frame's layout): no element
  reaches past the frame's right edge, nothing scrolls sideways, and the
  rendered bars are proportional too. A control frame that is too wide must
  be caught, so that a measurement that sees nothing cannot pass.

  html_browser_test.py ZORVANE_BINARY HTML_BOARD_TOOL
Exit 77 (skipped) when neither browser is installed (scripts/setup.sh
installs chromium-headless-shell as root).
"""

import datetime
import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HEADINGS = ["No.", "Filename", "Size", "D/Ls", "Date", "Description"]
CSP = "default-src 'none'; style-src 'unsafe-inline'"
CHART_WIDTH = 320  # the chart's drawing units for the largest count
# Nothing on the page may run, load or link anything.
BANNED_ELEMENTS = {"script", "img", "iframe", "frame", "object", "embed", "link", "a", "form", "input", "base",
                   "audio", "video", "source", "image", "use", "foreignobject"}
BANNED_ATTRIBUTES = {"href", "src", "srcset", "xlink:href", "action", "formaction", "srcdoc", "style"}
VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}

passed = 0
failed = 0


def check(ok, what, detail=""):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print(f"FAIL: {what}" + (f"\n  {detail}" if detail else ""))
    return ok


# --- the browser ---------------------------------------------------------------------------------

def find_browser():
    for name in ("chromium-headless-shell", "chromium"):
        path = shutil.which(name)
        if path:
            return path
    return None


def chrome(browser, scratch, args):
    """Runs the browser once with a fresh profile; returns its standard output."""
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync",
             "--user-data-dir=" + tempfile.mkdtemp(prefix="profile.", dir=scratch)]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    r = subprocess.run([browser, *flags, *args], capture_output=True, timeout=120)
    if r.returncode != 0:
        sys.exit(f"FAIL: {browser} {' '.join(args)} exited {r.returncode}:\n{r.stderr.decode(errors='replace')}")
    return r.stdout.decode("utf-8")


# --- the DOM as the browser serialised it --------------------------------------------------------

class Node:
    def __init__(self, tag, attrs, parent):
        self.tag, self.attrs, self.parent, self.children = tag, dict(attrs), parent, []

    def text(self):
        return "".join(c if isinstance(c, str) else c.text() for c in self.children)

    def walk(self):
        yield self
        for c in self.children:
            if isinstance(c, Node):
                yield from c.walk()

    def classes(self):
        return (self.attrs.get("class") or "").split()

    def all(self, tag, cls=None):
        return [n for n in self.walk() if n is not self and n.tag == tag and (cls is None or cls in n.classes())]

    def one(self, tag, cls=None):
        found = self.all(tag, cls)
        return found[0] if found else None


class TreeBuilder(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.root = Node("#document", [], None)
        self.at = self.root

    def handle_starttag(self, tag, attrs):
        node = Node(tag, attrs, self.at)
        self.at.children.append(node)
        if tag not in VOID:
            self.at = node

    def handle_startendtag(self, tag, attrs):
        self.at.children.append(Node(tag, attrs, self.at))

    def handle_endtag(self, tag):
        n = self.at
        while n is not self.root and n.tag != tag:
            n = n.parent
        if n is not self.root:
            self.at = n.parent

    def handle_data(self, data):
        self.at.children.append(data)


def parse_dom(text):
    b = TreeBuilder()
    b.feed(text)
    b.close()
    return b.root


# --- the text report of the same run -------------------------------------------------------------

ENTRY = re.compile(r"^ *(\d+) (.*?) *(\d+\.\dK) *(\d+)  (\d\d-\d\d-\d\d)  (.*)$")
TITLE = re.compile(r"^ *(Top \d+ Downloads for .*)$")


def screen_text(line_bytes):
    """A line of the screen as the page must show it: CP437, control bytes as U+FFFD."""
    return "".join("\ufffd" if ord(c) < 0x20 or ord(c) == 0x7F else c for c in line_bytes.decode("cp437"))


def text_reports(stdout):
    lines = [screen_text(b) for b in stdout.split(b"\r\n")]
    reports = []
    for i, line in enumerate(lines):
        m = TITLE.match(line)
        if not m:
            continue
        desc = None
        if i >= 2 and lines[i - 1] == "" and lines[i - 2].strip() and set(lines[i - 2].strip()) != {"="}:
            desc = lines[i - 2].strip()
        rows = []
        totals = None
        for entry in lines[i + 4:]:
            e = ENTRY.match(entry)
            if not e:
                totals = entry if entry.startswith("Totals: ") else None
                break
            rows.append(list(e.groups()))
        reports.append({"title": m.group(1), "desc": desc, "rows": rows, "totals": totals})
    return reports


# --- checks --------------------------------------------------------------------------------------

def check_tables(dom, reports):
    sections = dom.all("section", "report")
    if not check(len(sections) == len(reports), "one section per report of the text",
                 f"{len(sections)} sections, {len(reports)} reports"):
        return sections
    for sec, rep in zip(sections, reports):
        title = sec.one("span", "title")
        where = rep["title"]
        check(title is not None and title.text() == rep["title"], f"{where}: the caption's title",
              f"page {title.text() if title else None!r}")
        area = sec.one("span", "area")
        check((area.text() if area else None) == rep["desc"], f"{where}: the caption's description",
              f"page {area.text() if area else None!r}, text {rep['desc']!r}")
        th = sec.all("th")
        check([h.text() for h in th] == HEADINGS and all(h.attrs.get("scope") == "col" for h in th),
              f"{where}: the column headings", repr([(h.text(), h.attrs) for h in th]))
        rows = [[td.text() for td in tr.all("td")] for tr in sec.one("tbody").all("tr")]
        check(rows == rep["rows"], f"{where}: every cell is the text report's value",
              f"page {rows!r}\n  text {rep['rows']!r}")
        # The rows alternate the text's colours: odd positions white, even light cyan.
        colours = [("wh" if i % 2 else "lc") in tr.classes() for i, tr in
                   enumerate(sec.one("tbody").all("tr"), start=1)]
        check(all(colours), f"{where}: the rows alternate white and light cyan")
    return sections


def check_charts(sections):
    for sec in sections:
        where = sec.one("span", "title").text()
        rows = [[td.text() for td in tr.all("td")] for tr in sec.one("tbody").all("tr")]
        bars = sec.all("rect", "bar")
        check(len(bars) == len(rows), f"{where}: one bar per entry", f"{len(bars)} bars, {len(rows)} rows")
        if not rows or len(bars) != len(rows):
            continue
        counts = [int(r[3]) for r in rows]
        largest = max(counts)
        for row, bar, count in zip(rows, bars, counts):
            check(bar.attrs.get("data-count") == row[3], f"{where}: {row[1]}'s bar has its row's count",
                  repr(bar.attrs))
            want = count / largest * CHART_WIDTH
            got = float(bar.attrs.get("width", "nan"))
            check(abs(got - want) <= 0.0006, f"{where}: {row[1]}'s bar is proportional to its count",
                  f"width {got}, {count} of {largest} is {want:.4f}")
        group_labels = [(g.one("text", "label").text(), g.one("text", "count").text())
                        for g in sec.one("svg", "bars").all("g")]
        check(group_labels == [(r[1], r[3]) for r in rows], f"{where}: each bar is labelled with its name and count",
              repr(group_labels))


def check_totals(sections, reports):
    totals = {}
    for sec, rep in zip(sections, reports):
        where = rep["title"]
        shown = sec.one("footer", "totals").text()
        check(shown == rep["totals"], f"{where}: the totals are the text report's (--totals)",
              f"page {shown!r}, text {rep['totals']!r}")
        m = re.fullmatch(r"Totals: (\d+) files, (\d+) downloads, (\d+\.\dK)", shown)
        if not check(m is not None, f"{where}: the totals line", shown):
            continue
        totals[where] = (int(m.group(1)), int(m.group(2)))
        counts = [int(tr.all("td")[3].text()) for tr in sec.one("tbody").all("tr")]
        if "(Global)" not in where:
            # Each area of this board has fewer downloaded files than the table holds.
            check(sum(counts) == int(m.group(2)), f"{where}: the downloads add up to the table's counts")
    glob = [v for k, v in totals.items() if "(Global)" in k]
    areas = [v for k, v in totals.items() if "(Global)" not in k]
    check(len(glob) == 1 and glob[0] == tuple(map(sum, zip(*areas))), "the global totals are the areas' sums",
          repr(totals))


def check_inert(dom, page_bytes):
    names = {n.tag for n in dom.walk()}
    check(not names & BANNED_ELEMENTS, "no element that runs, loads or links", repr(names & BANNED_ELEMENTS))
    attrs = sorted({a for n in dom.walk() for a in n.attrs if a.startswith("on") or a in BANNED_ATTRIBUTES})
    check(not attrs, "no on* attribute, no href, src or inline style", repr(attrs))
    csp = [m.attrs.get("content") for m in dom.all("meta") if
           (m.attrs.get("http-equiv") or "").lower() == "content-security-policy"]
    check(csp == [CSP], "the content security policy", repr(csp))
    check(dom.one("meta").attrs.get("charset", "").lower() == "utf-8", "UTF-8 declared first")
    try:
        page = page_bytes.decode("utf-8")
        check(not re.search(r"[\x00-\x09\x0b-\x1f\x7f]", page), "no control character in the page's bytes")
    except UnicodeDecodeError as e:
        check(False, "the page is UTF-8", str(e))
    hostile = [td.text() for td in dom.all("td", "about")]
    for text in ("<script>alert(1)</script>", "\"><img src=x onerror=alert(1)>", "&lt;b&gt; &amp; &#60;"):
        check(text in hostile, f"the description {text!r} is shown as its text")


def check_time(dom):
    t = dom.one("time")
    try:
        made = datetime.datetime.fromisoformat(t.attrs["datetime"])
        now = datetime.datetime.now(datetime.timezone.utc)
        check(abs((now - made).total_seconds()) < 600, "the footer gives the time of the run", t.attrs["datetime"])
    except (AttributeError, KeyError, ValueError) as e:
        check(False, "the footer's <time datetime=...>", repr(e))


# The measuring page: each frame holds the page unchanged at one width, and a
# control frame an unbreakable line too wide for it.
WRAPPER = """<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<iframe data-width="360" src="PAGE" style="width:360px;height:100000px;border:0;display:block"></iframe>
<iframe data-width="1280" src="PAGE" style="width:1280px;height:100000px;border:0;display:block"></iframe>
<iframe data-width="control"
  srcdoc="<p>ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ</p><div style='width:150px;height:1px'></div>"
  style="width:100px;height:200px;border:0;display:block"></iframe>
<pre id="out">not measured</pre>
<script>
function clippedAway(w, el) {
  // Inside a box that shows at most one pixel: the visually hidden headings.
  for (let a = el.parentElement; a; a = a.parentElement) {
    if (w.getComputedStyle(a).overflowX !== 'visible' && a.clientWidth <= 1) return true;
  }
  return false;
}
function name(el) {
  const c = el.getAttribute('class');
  return el.tagName.toLowerCase() + (c ? '.' + c.split(' ').join('.') : '') + ' "' +
    (el.textContent || '').replace(/\s+/g, ' ').slice(0, 40) + '"';
}
window.addEventListener('load', () => {
  try { measure(); } catch (e) { document.getElementById('out').textContent = 'error: ' + e; }
});
function measure() {
  const out = {};
  for (const f of document.querySelectorAll('iframe')) {
    const w = f.contentWindow, d = w.document, root = d.documentElement;
    const edge = root.clientWidth, wide = [];
    for (const el of d.body.querySelectorAll('*')) {
      const r = el.getBoundingClientRect();
      if ((r.width === 0 && r.height === 0) || clippedAway(w, el)) continue;
      // Content wider than its own box sticks out of it, or scrolls inside it.
      const spills = el.namespaceURI === 'http://www.w3.org/1999/xhtml' && el.clientWidth > 1 &&
                     el.scrollWidth > el.clientWidth + 1;
      if (r.right > edge + 0.5 || r.left < -0.5 || spills) {
        wide.push(name(el) + ' from ' + r.left.toFixed(1) + ' to ' + r.right.toFixed(1));
      }
    }
    const charts = [...d.querySelectorAll('svg.bars')].map(s =>
      [...s.querySelectorAll('rect.bar')].map(b => [Number(b.dataset.count), b.getBoundingClientRect().width]));
    const cell = d.querySelector('td');
    out[f.dataset.width] = {edge, scrollWidth: root.scrollWidth, bodyScrollWidth: d.body.scrollWidth, wide,
                            charts, cellDisplay: cell ? w.getComputedStyle(cell).display : null};
  }
  document.getElementById('out').textContent = JSON.stringify(out);
}
</script></body></html>
"""


def check_layout(browser, scratch, page):
    wrapper = os.path.join(scratch, "measure.html")
    with open(wrapper, "w", encoding="utf-8") as f:
        f.write(WRAPPER.replace("PAGE", os.path.relpath(page, scratch)))
    dumped = chrome(browser, scratch, ["--allow-file-access-from-files", "--window-size=1400,1000",
                                       "--dump-dom", "file://" + wrapper])
    out = parse_dom(dumped).one("pre")
    try:
        measured = json.loads(out.text())
    except ValueError:
        check(False, "the wrapper measured the frames", out.text()[:500])
        return
    control = measured["control"]
    check(control["scrollWidth"] > control["edge"] and len(control["wide"]) == 2,
          "the measurement catches a line and a box too wide for their frame", repr(control))
    for width, stacked in (("360", "block"), ("1280", "table-cell")):
        m = measured[width]
        check(m["edge"] == int(width), f"{width} px: the frame is {width} px wide", repr(m["edge"]))
        check(m["scrollWidth"] <= m["edge"] and m["bodyScrollWidth"] <= m["edge"],
              f"{width} px: nothing scrolls sideways", f"scroll widths {m['scrollWidth']}, {m['bodyScrollWidth']}")
        check(not m["wide"], f"{width} px: no element reaches past the right edge", "\n  ".join(m["wide"][:20]))
        check(m["cellDisplay"] == stacked, f"{width} px: the table's cells are shown as {stacked}",
              repr(m["cellDisplay"]))
        for bars in m["charts"]:
            if not bars:
                continue
            top = max(bars)
            off = [(c, w) for c, w in bars if abs(w - c / top[0] * top[1]) > 0.5]
            check(not off, f"{width} px: the drawn bars are proportional to their counts", repr(off))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: html_browser_test.py ZORVANE_BINARY HTML_BOARD_TOOL")
    zorvane, board_tool = (os.path.abspath(a) for a in sys.argv[1:])
    browser = find_browser()
    if browser is None:
        print("SKIP: neither chromium-headless-shell nor chromium is installed (scripts/setup.sh installs it as root)")
        return 77
    with tempfile.TemporaryDirectory(prefix="zorvane-html.") as scratch:
        board = os.path.join(scratch, "board")
        os.mkdir(board)
        subprocess.run([board_tool, board], check=True)
        run = subprocess.run([zorvane, "-d", "-30", "--totals", "--html=page.html"], cwd=board, capture_output=True, timeout=60)
        if run.returncode != 0:
            print(f"FAIL: zorvane exited {run.returncode}: {run.stderr.decode(errors='replace')}")
            return 1
        page = os.path.join(board, "page.html")
        with open(page, "rb") as f:
            page_bytes = f.read()
        reports = text_reports(run.stdout)
        check(len(reports) == 6, "the text report has the five areas and the global report", repr(reports)[:300])
        dom = parse_dom(chrome(browser, scratch, ["--dump-dom", "file://" + page]))
        sections = check_tables(dom, reports)
        if len(sections) == len(reports):
            check_charts(sections)
            check_totals(sections, reports)
        check_inert(dom, page_bytes)
        check_time(dom)
        check_layout(browser, scratch, page)
    print(f"html_browser: {passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
