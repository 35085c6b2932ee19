#!/usr/bin/env python3
"""What each layer of the tracer adds: scores one split of a corpus directory
with the direct flow alone, then adding the idioms, the code model and the
emulated run, and prints a markdown table of the mean share of bytes right,
the worst program, the code found and the data called code.

    layers.py --torvdis PATH --corpus DIR [--split validation]

Each row is one run of score.py beside this script with --torvdis-options
(--trace-layers and /em), so the figures are exactly those score.py prints.
"""
import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

LAYERS = (
    ("flow only", "--trace-layers=flow"),
    ("+ idioms", "--trace-layers=flow,idioms"),
    ("+ code model", "--trace-layers=flow,idioms,model"),
    ("+ emulated run (`/em`)", "/em"),
)

SUMMARY = re.compile(r"^\s+torvdis /t\s+mean\s+([\d.]+)%\s+worst\s+([\d.]+)% \((\S+)\)\s+code found\s+([\d.]+)%"
                     r"\s+data called code\s+([\d.]+)%")


def measure(torvdis, corpus, split, options):
    result = subprocess.run([sys.executable, os.path.join(HERE, "score.py"), "--torvdis", torvdis, "--corpus", corpus,
                             "--split", split, "--torvdis-options=" + options],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    for line in result.stdout.splitlines():
        m = SUMMARY.match(line)
        if m:
            return m.groups()
    sys.exit("score.py gave no summary for %s:\n%s" % (options, result.stdout))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--torvdis", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--split", default="validation")
    args = parser.parse_args()
    torvdis = os.path.abspath(args.torvdis)
    corpus = os.path.abspath(args.corpus)
    print("| %s | mean | worst program | code found | data called code |" % args.split)
    print("|---|---|---|---|---|")
    for label, options in LAYERS:
        mean, worst, name, found, wrong = measure(torvdis, corpus, args.split, options)
        print("| %s | %s %% | %s %% (%s) | %s %% | %s %% |" % (label, mean, worst, name, found, wrong))
    return 0


if __name__ == "__main__":
    sys.exit(main())
