#!/usr/bin/env python3
"""Scores how well disassemblers tell code from data on generated programs.

For every program of the corpus (fixed seeds) it writes the source with
generate.py, assembles it with pasmo, reads the truth from pasmo's symbol
output and counts the share of bytes classified correctly by

  - torvdis /t (the program tracer),
  - a plain torvdis listing (linear sweep),
  - dz80 -t (the tracer of the d52 package), when it is installed.

    score.py --torvdis PATH [--check] [--work DIR]

With --check the run fails unless torvdis /t finds every code byte as code
and every data byte as data on programs without indirect jumps, gets at
least 98 % of all bytes right on programs with tables of routine addresses,
and is ahead of dz80 -t on every program.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ORG = 0x8000

# name, seed, kind, routines
CORPUS = [
    ("direct1", 11, "direct", 8),
    ("direct2", 12, "direct", 16),
    ("direct3", 13, "direct", 30),
    ("direct4", 14, "direct", 90),
    ("table1", 21, "table", 10),
    ("table2", 22, "table", 20),
    ("table3", 23, "table", 36),
    ("table4", 24, "table", 120),
]

LINE = re.compile(r'^([0-9A-F]{4,5}): ([0-9A-F]*)\t"')


def truth(sym_path):
    """Address -> True for code, from the segment labels."""
    marks = []
    with open(sym_path) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 3 and parts[0].startswith("T_"):
                marks.append((int(parts[2].rstrip("Hh"), 16), parts[0]))
    marks.sort()
    code = {}
    for (start, name), (end, _) in zip(marks, marks[1:]):
        for a in range(start, end):
            code[a] = name.startswith("T_C_")
    return code


def listing_classes(path):
    """Address -> True for code, from a torvdis listing."""
    classes = {}
    previous_data_end = None
    with open(path, encoding="latin-1") as f:
        for line in f:
            m = LINE.match(line)
            if not m or not m.group(2):
                continue
            address = int(m.group(1), 16)
            count = len(m.group(2)) // 2
            rest = line[m.end() + count + 2:]
            fields = rest.lstrip("\t").split("\t")
            mnemonic = fields[0].strip()
            if mnemonic == "DEFS" and len(fields) > 1:
                # A folded run of fill: the line shows its first bytes only.
                count = int(fields[1].split(",")[0])
            if mnemonic in ("DB", "DW", "DEFS"):
                data = True
            elif mnemonic == "" and previous_data_end == address:
                data = True  # continuation of a text line
            else:
                data = False
            for a in range(address, address + count):
                classes.setdefault(a, not data)
            previous_data_end = address + count if data else None
    return classes


def run_torvdis(torvdis, work, name, extra):
    out = os.path.join(work, name + ".lst")
    if os.path.exists(out):
        os.remove(out)
    args = [torvdis, name + ".bin", "/adr", "%04XH" % ORG, "%04XH" % ORG] + extra
    result = subprocess.run(args, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if not os.path.exists(out):
        return None
    if extra and b"TRACE:" not in result.stdout:
        return None
    return listing_classes(out)


def run_dz80(work, name):
    if shutil.which("dz80") is None:
        return None
    base = name + "_dz"
    shutil.copy(os.path.join(work, name + ".bin"), os.path.join(work, base + ".bin"))
    subprocess.run(["dz80", "-t", "-x%04X" % ORG, base + ".bin", "b"], cwd=work,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ctl = os.path.join(work, base + ".ctl")
    if not os.path.exists(ctl):
        return None
    size = os.path.getsize(os.path.join(work, name + ".bin"))
    # dz80 disassembles as code every byte that its control file does not
    # mark as data.
    classes = {a: True for a in range(ORG, ORG + size)}
    with open(ctl) as f:
        for line in f:
            m = re.match(r"^([a-z])\s+([0-9a-fA-F]+)(?:-([0-9a-fA-F]+))?", line)
            if not m or m.group(1) in ("o", "i", "c"):
                continue
            first = int(m.group(2), 16)
            last = int(m.group(3), 16) if m.group(3) else first
            for a in range(first, last + 1):
                if a in classes:
                    classes[a] = False
    return classes


def share(code, classes):
    """(all, code, data) shares of bytes classified right, or None."""
    if classes is None:
        return None
    right = [0, 0, 0]
    total = [0, 0, 0]
    for a, is_code in code.items():
        k = 1 if is_code else 2
        total[0] += 1
        total[k] += 1
        if classes.get(a) == is_code:
            right[0] += 1
            right[k] += 1
    return tuple(right[i] / total[i] if total[i] else 1.0 for i in range(3))


def percent(value):
    return "   -   " if value is None else "%6.2f%%" % (100 * value)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--torvdis", required=True)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--work")
    args = parser.parse_args()
    torvdis = os.path.abspath(args.torvdis)
    work = args.work or tempfile.mkdtemp(prefix="trace_corpus_")
    os.makedirs(work, exist_ok=True)

    failures = []
    print("program   bytes  code%  | torvdis /t (code, data) | linear  | dz80 -t")
    for name, seed, kind, routines in CORPUS:
        subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), work, name,
                        str(seed), kind, str(routines)], check=True)
        subprocess.run(["pasmo", name + ".asm", name + ".bin", name + ".sym"], cwd=work,
                       check=True, stdout=subprocess.DEVNULL)
        code = truth(os.path.join(work, name + ".sym"))
        traced = share(code, run_torvdis(torvdis, work, name, ["/t"]))
        linear = share(code, run_torvdis(torvdis, work, name, []))
        dz80 = share(code, run_dz80(work, name))
        code_share = sum(code.values()) / len(code)
        print("%-8s %6d %6.1f%% | %s (%s, %s) | %s | %s" % (
            name, len(code), 100 * code_share,
            percent(traced and traced[0]), percent(traced and traced[1]),
            percent(traced and traced[2]), percent(linear and linear[0]),
            percent(dz80 and dz80[0])))
        if not args.check:
            continue
        if traced is None:
            failures.append("%s: torvdis /t gave no listing" % name)
            continue
        if kind == "direct" and (traced[1] < 1.0 or traced[2] < 1.0):
            failures.append("%s: direct flow not classified exactly" % name)
        if traced[0] < 0.98:
            failures.append("%s: below 98 %% of bytes right" % name)
        if dz80 is None:
            failures.append("%s: dz80 -t gave no result" % name)
        elif traced[0] <= dz80[0] and traced[0] < 1.0:
            failures.append("%s: not ahead of dz80 -t" % name)
    for failure in failures:
        print("FAIL " + failure)
    if not args.work:
        shutil.rmtree(work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
