#!/usr/bin/env python3
"""Scores how well disassemblers tell code from data on real programs.

The corpus beside this script (made by build.py) holds programs compiled by
sdcc with their library and hand-written assembler programs, each as an
Intel HEX image with its truth from the linker's relocated listings. For
every program it counts the share of bytes classified correctly by

  - torvdis /t (the program tracer),
  - a plain torvdis listing (linear sweep),
  - dz80 -t (the tracer of the d52 package), when it is installed,

and prints them per program and as a mean, with the bytes of code the trace
missed and the bytes of data it took for code, and as shares: the code
bytes /t found and the data bytes it called code. The programs of held_back/
(built the same way, never used to tune the tracer) are scored in a second
part of the table with a mean of their own.

    score.py --torvdis PATH [--check] [--work DIR] [--corpus DIR] [--skoolkit DIR]
             [--torvdis-options "OPTIONS"] [--split NAME] [--only NAME] [--detail]

With --check the run fails unless torvdis /t scores at least the linear
listing on every program and calls no data byte code in compiled C.
--detail lists the runs of bytes /t got wrong; --only NAME scores one
program.

--corpus DIR scores the programs that DIR/manifest.tsv lists instead (see
manifest_sets below for its format), one part of the table for each split
the manifest names, in the order they first appear (--split NAME scores
one of them alone). --skoolkit DIR adds a
column for SkoolKit's static control-file generator (DIR/sna2ctl.py run with
python3 on the image as a raw binary at its lowest address; its `c` blocks
are code, everything else data). --torvdis-options adds options to the /t
run (an emulated run, say). Under each part of the table every tool gets a
line with its mean, its worst program, the share of all code bytes it found
and the share of all data bytes it called code. With --check and
--torvdis-options the run also fails when those options make code of a data
byte that /t alone left as data.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "trace_corpus"))
from score import listing_classes, share, percent  # noqa: E402


HELD_BACK = os.path.join(HERE, "held_back")
# The programs compiled from C (the rest are written in assembler).
COMPILED = {"fptable", "structops", "switches", "sorting", "statemach", "jumps", "textproc", "longmath",
            "eventq", "calc", "shapes", "menus", "inventory"}


def programs(where):
    return sorted(f[:-6] for f in os.listdir(where) if f.endswith(".truth"))


def read_truth(where, name):
    code = {}
    with open(os.path.join(where, name + ".truth")) as f:
        for line in f:
            first, last, kind = line.split()
            for a in range(int(first, 16), int(last, 16) + 1):
                code[a] = kind == "code"
    return code


def read_ihx(path):
    image = {}
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line.startswith(":") or line[7:9] != "00":
                continue
            count = int(line[1:3], 16)
            address = int(line[3:7], 16)
            for i in range(count):
                image[address + i] = int(line[9 + 2 * i:11 + 2 * i], 16)
    return image


def read_image(path, load):
    if load is None:
        return read_ihx(path)
    with open(path, "rb") as f:
        return {load + i: b for i, b in enumerate(f.read())}


class Program:
    """One program to score: its image, its addresses and its truth."""

    def __init__(self, name, where, image, load=None, execute=None, entries=(), compiled=False,
                 source="", split="", dz80_from_zero=False):
        self.name = name
        self.where = where
        self.image = image
        self.load = load
        self.execute = execute
        self.entries = list(entries)
        self.compiled = compiled
        self.source = source
        self.split = split
        self.dz80_from_zero = dz80_from_zero


def built_in_sets():
    """The committed corpus beside this script and its held-back part."""
    sets = []
    for title, where in (("", HERE), ("held-back ", HELD_BACK)):
        sets.append((title, [Program(n, where, n + ".ihx", compiled=n in COMPILED, dz80_from_zero=True)
                             for n in programs(where)]))
    return sets


def number(text):
    return None if text == "-" else int(text.rstrip("hH"), 16)


def manifest_sets(corpus):
    """The programs of a corpus directory's manifest.tsv, grouped by split in order of first appearance.

    Each line: name image load exec entries kind source split (tab or blank separated; `#` starts a
    comment line). load is the load address of a raw binary image (`-` for Intel HEX), exec the
    execute address (`-` for none), entries further entry addresses separated by commas (`-` for
    none); kind is `compiled` or `hand`. The truth of NAME is NAME.truth beside the manifest.
    """
    order = []
    groups = {}
    with open(os.path.join(corpus, "manifest.tsv")) as f:
        for line in f:
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = line.split()
            if len(fields) != 8:
                sys.exit("manifest.tsv: 8 fields expected: " + line.strip())
            name, image, load, execute, entries, kind, source, split = fields
            program = Program(name, corpus, image, number(load), number(execute),
                              [] if entries == "-" else [int(e.rstrip("hH"), 16) for e in entries.split(",")],
                              kind == "compiled", source, split)
            if split not in groups:
                groups[split] = []
                order.append(split)
            groups[split].append(program)
    return [(split + " ", groups[split]) for split in order]


def torvdis_args(program, input_name, work):
    args = [input_name]
    if program.load is not None:
        args += ["/adr", "%04XH" % program.load] + (["%04XH" % program.execute] if program.execute is not None else [])
    elif program.execute is not None:
        args += ["/adr", "%04XH" % program.execute]
    if program.entries:
        symbols = os.path.join(work, program.name + "_entries.h")
        with open(symbols, "w") as f:
            for e in program.entries:
                f.write("ENTRY%04X EQU %04XH\n" % (e, e))
        args += ["--symbols", symbols]
    else:
        args += ["--no-symbols"]
    return args


def run_torvdis(torvdis, work, program, input_name, extra):
    out = os.path.join(work, os.path.splitext(input_name)[0] + ".lst")
    if os.path.exists(out):
        os.remove(out)
    result = subprocess.run([torvdis] + torvdis_args(program, input_name, work) + extra, cwd=work,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if not os.path.exists(out) or (extra and b"TRACE:" not in result.stdout):
        return None
    return listing_classes(out)


def flat(image, first):
    end = max(image) + 1
    return bytes(image.get(a, 0xFF) for a in range(first, end))


def run_dz80(work, program, image):
    if shutil.which("dz80") is None:
        return None
    first = 0 if program.dz80_from_zero else min(image)
    base = program.name + "_dz"
    with open(os.path.join(work, base + ".bin"), "wb") as f:
        f.write(flat(image, first))
    subprocess.run(["dz80", "-t", "-x%04X" % first, base + ".bin", "b"], cwd=work,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ctl = os.path.join(work, base + ".ctl")
    if not os.path.exists(ctl):
        return None
    classes = {a: True for a in range(first, max(image) + 1)}
    with open(ctl) as f:
        for line in f:
            m = re.match(r"^([a-z])\s+([0-9a-fA-F]+)(?:-([0-9a-fA-F]+))?", line)
            if not m or m.group(1) in ("o", "i", "c"):
                continue
            first_data = int(m.group(2), 16)
            last = int(m.group(3), 16) if m.group(3) else first_data
            for a in range(first_data, last + 1):
                classes[a] = False
    return classes


def run_sna2ctl(skoolkit, work, program, image):
    """SkoolKit's static control-file generator: code where its blocks say `c`, data elsewhere."""
    script = skoolkit and os.path.join(skoolkit, "sna2ctl.py")
    if not script or not os.path.exists(script):
        return None
    first = min(image)
    name = program.name + "_sk.bin"
    with open(os.path.join(work, name), "wb") as f:
        f.write(flat(image, first))
    result = subprocess.run([sys.executable, script, "-h", "-o", str(first), name], cwd=work,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if result.returncode != 0:
        return None
    starts = []
    for line in result.stdout.splitlines():
        m = re.match(r"^([a-zA-Z])\s+\$([0-9A-Fa-f]+)", line)
        if m and m.group(1) not in "@":
            starts.append((int(m.group(2), 16), m.group(1).lower() == "c"))
    starts.sort()
    classes = {}
    for i, (start, is_code) in enumerate(starts):
        end = starts[i + 1][0] if i + 1 < len(starts) else max(image) + 1
        for a in range(start, end):
            classes[a] = is_code
    return classes


def misses(code, classes):
    """(code bytes taken for data, data bytes taken for code)."""
    lost = sum(1 for a, c in code.items() if c and classes.get(a) is not True)
    wrong = sum(1 for a, c in code.items() if not c and classes.get(a) is True)
    return lost, wrong


def wrong_runs(code, classes):
    runs = []
    for a in sorted(code):
        if classes.get(a) == code[a]:
            continue
        if runs and runs[-1][1] == a - 1 and runs[-1][2] == code[a]:
            runs[-1][1] = a
        else:
            runs.append([a, a, code[a]])
    return runs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--torvdis", required=True)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--work")
    parser.add_argument("--only", help="score this program alone")
    parser.add_argument("--detail", action="store_true", help="list the runs of bytes /t got wrong")
    parser.add_argument("--corpus", help="score the programs of this directory's manifest.tsv instead")
    parser.add_argument("--skoolkit", help="a SkoolKit source tree: adds a column for its sna2ctl.py")
    parser.add_argument("--torvdis-options", default="", help="further options for the /t run, e.g. \"/em\"")
    parser.add_argument("--split", help="with --corpus: score this split of the manifest alone")
    args = parser.parse_args()
    torvdis = os.path.abspath(args.torvdis)
    work = args.work or tempfile.mkdtemp(prefix="real_corpus_")
    os.makedirs(work, exist_ok=True)
    failures = []
    sets = manifest_sets(os.path.abspath(args.corpus)) if args.corpus else built_in_sets()
    if args.split:
        sets = [(title, members) for title, members in sets if title == args.split + " "]
        if not sets:
            sys.exit("no program of split %s in the manifest" % args.split)
    for title, members in sets:
        failures += score_set(title, members, torvdis, work, args)
    if args.check:
        for failure in failures:
            print("FAIL " + failure)
    if not args.work:
        shutil.rmtree(work)
    return 1 if args.check and failures else 0


TOOLS = (("t", "torvdis /t"), ("l", "linear"), ("d", "dz80 -t"), ("k", "sna2ctl"))


def score_set(title, members, torvdis, work, args):
    """Scores the programs of one set; returns the failures of --check."""
    failures = []
    members = [p for p in members if not args.only or p.name == args.only]
    if not members:
        return failures
    shares = {key: [] for key, _ in TOOLS}
    counts = {key: [0, 0, 0, 0] for key, _ in TOOLS}  # code found, code bytes, data called code, data bytes
    skoolkit = args.skoolkit and os.path.abspath(args.skoolkit)
    print("%-15s bytes  code%%  | torvdis /t  lost wrong  found  d->c  | linear  | dz80 -t | sna2ctl" %
          (title + "program"))
    for program in members:
        input_name = program.name + os.path.splitext(program.image)[1]
        shutil.copy(os.path.join(program.where, program.image), os.path.join(work, input_name))
        code = read_truth(program.where, program.name)
        image = read_image(os.path.join(work, input_name), program.load)
        classes = {
            "t": run_torvdis(torvdis, work, program, input_name, ["/t"] + args.torvdis_options.split()),
            "l": run_torvdis(torvdis, work, program, input_name, []),
            "d": run_dz80(work, program, image),
            "k": run_sna2ctl(skoolkit, work, program, image),
        }
        if args.torvdis_options.split() and classes["t"] is not None:
            alone = run_torvdis(torvdis, work, program, input_name, ["/t"]) or {}
            made_code = [a for a, c in code.items() if not c and classes["t"].get(a) is True
                         and alone.get(a) is not True]
            if made_code:
                failures.append("%s: %s made %d data bytes code (first at %04X)" % (
                    program.name, args.torvdis_options, len(made_code), min(made_code)))
        result = {key: share(code, classes[key]) for key, _ in TOOLS}
        code_bytes = sum(code.values())
        data_bytes = len(code) - code_bytes
        for key, _ in TOOLS:
            if result[key] is None:
                continue
            shares[key].append((result[key][0], program.name))
            lost, wrong = misses(code, classes[key])
            counts[key][0] += code_bytes - lost
            counts[key][1] += code_bytes
            counts[key][2] += wrong
            counts[key][3] += data_bytes
        lost, wrong = misses(code, classes["t"] or {})
        if args.detail:
            for first, last, is_code in wrong_runs(code, classes["t"] or {}):
                print("    %04X-%04X %s taken for %s" % (first, last, "code" if is_code else "data",
                                                     "data" if is_code else "code"))
        print("%-14s %6d %6.1f%% | %s %5d %5d %6.2f%% %5.2f%% | %s | %s | %s" % (
            program.name, len(code), 100 * code_bytes / len(code), percent(result["t"] and result["t"][0]),
            lost, wrong, 100 * (code_bytes - lost) / max(code_bytes, 1), 100 * wrong / max(data_bytes, 1),
            percent(result["l"] and result["l"][0]), percent(result["d"] and result["d"][0]),
            percent(result["k"] and result["k"][0])))
        traced = result["t"]
        if traced is None:
            failures.append("%s: torvdis /t gave no listing" % program.name)
            continue
        if result["l"] is not None and traced[0] < result["l"][0]:
            failures.append("%s: /t below the linear listing" % program.name)
        if wrong and program.compiled:
            failures.append("%s: data taken for code in compiled C" % program.name)
    mean = {k: (sum(v for v, _ in shares[k]) / len(shares[k]) if shares[k] else None) for k in shares}
    print("%-14s %6s %7s | %s %26s | %s | %s | %s" % (title + "mean", "", "", percent(mean["t"]), "",
                                                      percent(mean["l"]), percent(mean["d"]), percent(mean["k"])))
    if len(members) > 1 or args.corpus:
        print("%s%d program%s:" % (title, len(members), "" if len(members) == 1 else "s"))
        for key, label in TOOLS:
            if not shares[key]:
                continue
            worst = min(shares[key])
            found, code_total, wrong, data_total = counts[key]
            print("  %-10s mean %s  worst %s (%s)  code found %6.2f%%  data called code %5.2f%%" % (
                label, percent(mean[key]), percent(worst[0]), worst[1], 100 * found / max(code_total, 1),
                100 * wrong / max(data_total, 1)))
    return failures


if __name__ == "__main__":
    sys.exit(main())
