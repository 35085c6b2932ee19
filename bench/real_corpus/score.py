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

    score.py --torvdis PATH [--check] [--work DIR]

With --check the run fails unless torvdis /t scores at least the linear
listing on every program and calls no data byte code in compiled C.
--detail lists the runs of bytes /t got wrong; --only NAME scores one
program. --trace-options "/em" scores /t with those options added (the
column keeps its name); with --check the run then also fails when they
make code of a data byte that /t alone left as data.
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


def run_torvdis(torvdis, work, name, extra):
    out = os.path.join(work, name + ".lst")
    if os.path.exists(out):
        os.remove(out)
    result = subprocess.run([torvdis, name + ".ihx"] + extra, cwd=work, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    if not os.path.exists(out) or (extra and b"TRACE:" not in result.stdout):
        return None
    return listing_classes(out)


def run_dz80(work, name, image):
    if shutil.which("dz80") is None:
        return None
    end = max(image) + 1
    base = name + "_dz"
    with open(os.path.join(work, base + ".bin"), "wb") as f:
        f.write(bytes(image.get(a, 0xFF) for a in range(end)))
    subprocess.run(["dz80", "-t", "-x0000", base + ".bin", "b"], cwd=work,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ctl = os.path.join(work, base + ".ctl")
    if not os.path.exists(ctl):
        return None
    classes = {a: True for a in range(end)}
    with open(ctl) as f:
        for line in f:
            m = re.match(r"^([a-z])\s+([0-9a-fA-F]+)(?:-([0-9a-fA-F]+))?", line)
            if not m or m.group(1) in ("o", "i", "c"):
                continue
            first = int(m.group(2), 16)
            last = int(m.group(3), 16) if m.group(3) else first
            for a in range(first, last + 1):
                classes[a] = False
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
    parser.add_argument("--trace-options", default="", help="options added to /t, e.g. \"/em\"")
    args = parser.parse_args()
    torvdis = os.path.abspath(args.torvdis)
    work = args.work or tempfile.mkdtemp(prefix="real_corpus_")
    os.makedirs(work, exist_ok=True)
    failures = []
    for title, where in (("", HERE), ("held-back ", HELD_BACK)):
        failures += score_set(title, where, torvdis, work, args)
    if args.check:
        for failure in failures:
            print("FAIL " + failure)
    if not args.work:
        shutil.rmtree(work)
    return 1 if args.check and failures else 0


def score_set(title, where, torvdis, work, args):
    """Scores the programs in `where`; returns the failures of --check."""
    failures = []
    totals = {"t": [], "l": [], "d": []}
    names = [n for n in programs(where) if not args.only or n == args.only]
    if not names:
        return failures
    print("%-11s bytes  code%%  | torvdis /t  lost wrong  found  d->c  | linear  | dz80 -t" % (title + "program"))
    for name in names:
        shutil.copy(os.path.join(where, name + ".ihx"), os.path.join(work, name + ".ihx"))
        code = read_truth(where, name)
        added = args.trace_options.split()
        traced_classes = run_torvdis(torvdis, work, name, ["/t"] + added)
        if added and traced_classes is not None:
            alone = run_torvdis(torvdis, work, name, ["/t"]) or {}
            made_code = [a for a, c in code.items() if not c and traced_classes.get(a) is True
                         and alone.get(a) is not True]
            if made_code:
                failures.append("%s: %s made %d data bytes code (first at %04X)" % (
                    name, args.trace_options, len(made_code), min(made_code)))
        traced = share(code, traced_classes)
        linear = share(code, run_torvdis(torvdis, work, name, []))
        dz80 = share(code, run_dz80(work, name, read_ihx(os.path.join(work, name + ".ihx"))))
        lost, wrong = misses(code, traced_classes or {})
        if args.detail:
            for first, last, is_code in wrong_runs(code, traced_classes or {}):
                print("    %04X-%04X %s taken for %s" % (first, last, "code" if is_code else "data",
                                                     "data" if is_code else "code"))
        for key, value in (("t", traced), ("l", linear), ("d", dz80)):
            if value is not None:
                totals[key].append(value[0])
        code_bytes = sum(code.values())
        data_bytes = len(code) - code_bytes
        print("%-10s %6d %6.1f%% | %s %5d %5d %6.2f%% %5.2f%% | %s | %s" % (
            name, len(code), 100 * code_bytes / len(code), percent(traced and traced[0]), lost, wrong,
            100 * (code_bytes - lost) / max(code_bytes, 1), 100 * wrong / max(data_bytes, 1),
            percent(linear and linear[0]), percent(dz80 and dz80[0])))
        if traced is None:
            failures.append("%s: torvdis /t gave no listing" % name)
            continue
        if linear is not None and traced[0] < linear[0]:
            failures.append("%s: /t below the linear listing" % name)
        if wrong and name in COMPILED:
            failures.append("%s: data taken for code in compiled C" % name)
    mean = {k: (sum(v) / len(v) if v else None) for k, v in totals.items()}
    print("%-10s %6s %7s | %s %26s | %s | %s" % (title + "mean", "", "", percent(mean["t"]), "",
                                                 percent(mean["l"]), percent(mean["d"])))
    return failures


if __name__ == "__main__":
    sys.exit(main())
