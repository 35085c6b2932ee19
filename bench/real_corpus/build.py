#!/usr/bin/env python3
"""Builds the corpus of real programs with known truth.

Every C program of src/ is compiled with sdcc for the Z80 and linked with the
start-up code and every library module it uses, each compiled here from
sdcc's own library sources so that every byte of the image has a listing
line; the assembler programs of src/ are assembled and linked with sdasz80
and sdldz80. The linker rewrites each listing with the final addresses
(`-u`, the `.rst` files); a statement there is code when it is an
instruction and data when it is a directive. For each program the corpus
keeps the image (NAME.ihx) and the truth (NAME.truth: one line per run of
bytes, "first last code|data" in hexadecimal).

The programs of held_back/src/ are built the same way into held_back/: they
are scored apart, as programs the tracer was not tuned on.

    build.py [--out DIR] [--work DIR]

Needs sdcc (sdcc, sdasz80, sdldz80). The results are committed beside this
script, so that scoring needs no sdcc.
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.join(HERE, "src")
HELD_BACK = os.path.join(HERE, "held_back")
HELD_BACK_SRC = os.path.join(HELD_BACK, "src")
LIB_SRC = "/usr/share/sdcc/lib/src"
CODE_LOC = "0x0200"
DATA_LOC = "0xC000"

# C programs (each linked with putchar.c) and hand-written programs.
C_PROGRAMS = ["fptable", "structops", "switches", "sorting", "statemach", "jumps", "textproc", "longmath"]
HELD_BACK_C_PROGRAMS = ["eventq", "calc", "shapes", "menus", "inventory"]


def asm_programs(src):
    return sorted(os.path.basename(p)[:-2] for p in glob.glob(os.path.join(src, "*.s")))

ADDRESS = re.compile(r"^\s+([0-9A-F]{4,8})(?: |$)")
PAIR = re.compile(r"^[0-9A-F]{2}$")
LIB_MODULE = re.compile(r"\.lib\s+\[ (\S+)\.rel \]")


def run(args, cwd):
    result = subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(args), result.stdout))
    return result.stdout


def assemble(source, work):
    base = os.path.splitext(os.path.basename(source))[0]
    run(["sdasz80", "-plosgffw", base + ".rel", source], work)
    return base + ".rel"


def compile_c(source, work, name=None):
    base = name or os.path.splitext(os.path.basename(source))[0]
    run(["sdcc", "-mz80", "-c", "-I", SRC, source, "-o", base + ".rel"], work)
    return base + ".rel"


def library_module(module, work):
    """Compiles a module of the library from its source, once."""
    rel = os.path.join(work, module + ".rel")
    if os.path.exists(rel):
        return module + ".rel"
    asm = os.path.join(LIB_SRC, "z80", module + ".s")
    if os.path.exists(asm):
        return assemble(asm, work)
    c = os.path.join(LIB_SRC, module + ".c")
    if os.path.exists(c):
        return compile_c(c, work, module)
    sys.exit("no source for library module " + module)


def link(name, objects, work, with_library):
    args = ["sdcc", "-mz80", "--no-std-crt0", "--code-loc", CODE_LOC, "--data-loc", DATA_LOC, "-Wl-u",
            "-o", name + ".ihx"] + objects
    if not with_library:
        args.insert(2, "--nostdlib")
    run(args, work)
    with open(os.path.join(work, name + ".map")) as f:
        return LIB_MODULE.findall(f.read())


def truth_of(rst_paths):
    """Address -> True (code) or False (data), from relocated listings."""
    classes = {}
    for path in rst_paths:
        next_address = None
        kind = None
        with open(path, encoding="latin-1") as f:
            for line in f:
                m = ADDRESS.match(line)
                if m and len(line) > 13:
                    address = int(m.group(1), 16)
                    tokens = line[13:33].split()
                    pairs = []
                    for t in tokens:
                        if not PAIR.match(t):
                            break
                        pairs.append(t)
                    statement = line[33:].split("\t", 1)
                    text = statement[1].strip() if len(statement) > 1 else ""
                    kind = not text.startswith(".")
                elif next_address is not None and line.startswith(" " * 13) and line[13:15].strip():
                    address = next_address
                    pairs = [t for t in line[13:33].split() if PAIR.match(t)]
                else:
                    next_address = None
                    continue
                for i in range(len(pairs)):
                    classes[address + i] = kind
                next_address = address + len(pairs)
    return classes


def runs_of(classes):
    lines = []
    first = None
    for a in sorted(classes):
        if first is not None and a == last + 1 and classes[a] == kind:
            last = a
            continue
        if first is not None:
            lines.append("%04X %04X %s\n" % (first, last, "code" if kind else "data"))
        first = last = a
        kind = classes[a]
    if first is not None:
        lines.append("%04X %04X %s\n" % (first, last, "code" if kind else "data"))
    return lines


def build_c(name, work, src):
    objects = [assemble(os.path.join(LIB_SRC, "z80", "crt0.s"), work),
               compile_c(os.path.join(src, name + ".c"), work),
               compile_c(os.path.join(SRC, "putchar.c"), work)]
    modules = link(name, objects, work, True)
    objects += [library_module(m, work) for m in modules]
    if link(name, objects, work, False):
        sys.exit(name + ": library modules still linked from the library")
    return [os.path.join(work, os.path.splitext(o)[0] + ".rst") for o in objects]


def build_asm(name, work, src):
    rel = assemble(os.path.join(src, name + ".s"), work)
    run(["sdldz80", "-u", "-i", name + ".ihx", rel], work)
    return [os.path.join(work, name + ".rst")]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", default=HERE)
    parser.add_argument("--work")
    args = parser.parse_args()
    held_out = os.path.join(args.out, "held_back")
    os.makedirs(held_out, exist_ok=True)
    sets = [(C_PROGRAMS, asm_programs(SRC), SRC, args.out),
            (HELD_BACK_C_PROGRAMS, asm_programs(HELD_BACK_SRC), HELD_BACK_SRC, held_out)]
    builds = []
    for c_programs, asm, src, out in sets:
        builds += [(p, build_c, src, out) for p in c_programs] + [(p, build_asm, src, out) for p in asm]
    for program, builder, src, out in builds:
        work = args.work and os.path.join(args.work, program) or tempfile.mkdtemp(prefix="real_corpus_")
        os.makedirs(work, exist_ok=True)
        classes = truth_of(builder(program, work, src))
        shutil.copy(os.path.join(work, program + ".ihx"), os.path.join(out, program + ".ihx"))
        with open(os.path.join(out, program + ".truth"), "w") as f:
            f.writelines(runs_of(classes))
        code = sum(classes.values())
        print("%-10s %5d bytes, %5d code" % (program, len(classes), code))
        if not args.work:
            shutil.rmtree(work)


if __name__ == "__main__":
    main()
