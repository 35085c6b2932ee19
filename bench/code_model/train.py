#!/usr/bin/env python3
"""Learns the tracer's code model and writes it as src/trace/code_model_table.cpp.

The model tells Z80 code from data in bytes that no flow of a program
reaches. Each run of bytes is decoded in a row from its first byte; every
instruction falls into one of a few dozen classes (LD r,n; CALL; JR cc; an
ALU operation on (HL); ...), and the model is a pair of class bigram models:
one learnt from code as compilers and people write it, one from the same
decoding of data. The table holds, for each pair of classes, the log ratio
of the two (natural log, times LLR_SCALE), and the class of every opcode.

Training corpus, all of it in the repository:
  - code and data runs of the real programs in bench/real_corpus (their
    .truth files), never those in bench/real_corpus/held_back;
  - data of each kind the tracer meets, made here from fixed seeds: text in
    the machine's character set, word tables, bitmaps, fill, byte tables and
    random bytes.

    train.py [--out PATH] [--check]

Rerunning it rebuilds the table byte for byte; --check writes it into a
scratch directory and fails when it differs from the committed one (the
test trace_code_model_table runs that).
"""
import argparse
import filecmp
import math
import os
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CORPUS = os.path.join(ROOT, "bench", "real_corpus")
LLR_SCALE = 64
# Weight of the class frequencies behind each bigram row (a Dirichlet prior),
# and the count every class starts with.
PRIOR = 4.0
FLOOR = 0.5

CLASSES = [
    "NOP", "LD rr,nn", "LD A,(rr)", "INC rr", "INC r", "INC (HL)", "LD r,n", "LD (HL),n",
    "A rotate", "EX AF", "ADD HL,rr", "DJNZ", "JR", "JR cc", "LD (nn)", "LD r,r'",
    "LD r,r", "LD r,(HL)", "LD (HL),r", "HALT", "ADD r", "AND r", "CP r", "ALU (HL)",
    "RET cc", "POP", "JP cc", "JP", "CALL cc", "PUSH", "ADD n", "AND n",
    "CP n", "RST 0/38", "RST", "RET", "EXX", "JP (HL)", "LD SP,HL", "IN/OUT n",
    "EX (SP),HL", "EX DE,HL", "DI/EI", "CALL", "CB shift", "CB BIT", "CB SET",
    "ED block", "ED IN/OUT", "ED ADC HL", "ED LD (nn)", "ED other",
    "IX LD", "IX ALU", "IX other", "IX CB",
]
C = {name: i for i, name in enumerate(CLASSES)}
INVALID = 255
START = len(CLASSES)  # the row of the first instruction of a run


def main_class(op):
    """Class of an unprefixed opcode; the prefixes get INVALID here."""
    x, y, z = op >> 6, (op >> 3) & 7, op & 7
    p, q = y >> 1, y & 1
    if x == 0:
        return [
            ["NOP", "EX AF", "DJNZ", "JR"][y] if y < 4 else "JR cc",
            "LD rr,nn" if q == 0 else "ADD HL,rr",
            "LD A,(rr)" if p < 2 else "LD (nn)",
            "INC rr",
            "INC (HL)" if y == 6 else "INC r",
            "INC (HL)" if y == 6 else "INC r",
            "LD (HL),n" if y == 6 else "LD r,n",
            "A rotate",
        ][z]
    if x == 1:
        if op == 0x76:
            return "HALT"
        if z == 6:
            return "LD r,(HL)"
        if y == 6:
            return "LD (HL),r"
        return "LD r,r" if y == z else "LD r,r'"
    if x == 2:
        if z == 6:
            return "ALU (HL)"
        return "ADD r" if y < 4 else "AND r" if y < 7 else "CP r"
    if z == 0:
        return "RET cc"
    if z == 1:
        return "POP" if q == 0 else ["RET", "EXX", "JP (HL)", "LD SP,HL"][p]
    if z == 2:
        return "JP cc"
    if z == 3:
        return ["JP", None, "IN/OUT n", "IN/OUT n", "EX (SP),HL", "EX DE,HL", "DI/EI", "DI/EI"][y]
    if z == 4:
        return "CALL cc"
    if z == 5:
        return "PUSH" if q == 0 else ["CALL", None, None, None][p]
    if z == 6:
        return "ADD n" if y < 4 else "AND n" if y < 7 else "CP n"
    return "RST 0/38" if y in (0, 7) else "RST"


def main_length(op):
    x, y, z = op >> 6, (op >> 3) & 7, op & 7
    p, q = y >> 1, y & 1
    if x == 0:
        if z == 0:
            return 1 if y < 2 else 2
        if z == 1:
            return 3 if q == 0 else 1
        if z == 2:
            return 1 if p < 2 else 3
        return 2 if z == 6 else 1
    if x in (1, 2):
        return 1
    if z in (2, 4) or (z == 3 and y == 0) or (z == 5 and q == 1 and p == 0):
        return 3
    if (z == 3 and y in (2, 3)) or z == 6:
        return 2
    return 1


def cb_class(op):
    """Class of a CB operation byte; SLL (CB 30H-37H) is undocumented."""
    if 0x30 <= op <= 0x37:
        return None
    return ["CB shift", "CB BIT", "CB SET", "CB SET"][op >> 6]


def ed_class(op):
    """Class and length of ED op, or (None, 2) for the undocumented forms."""
    x, y, z = op >> 6, (op >> 3) & 7, op & 7
    if x == 2:
        return ("ED block", 2) if z < 4 and y >= 4 else (None, 2)
    if x != 1:
        return None, 2
    if z in (0, 1):
        return ("ED IN/OUT" if y != 6 else None), 2
    if z == 2:
        return "ED ADC HL", 2
    if z == 3:
        return ("ED LD (nn)" if (y >> 1) != 2 else None), 4
    if z == 4:
        return ("ED other" if y == 0 else None), 2
    if z == 5:
        return ("ED other" if y < 2 else None), 2
    if z == 6:
        return ("ED other" if y in (0, 2, 3) else None), 2
    return ("ED other" if y < 6 else None), 2


# The documented forms behind DD and FD: their class and length.
INDEXED = {}
for _op in (0x09, 0x19, 0x29, 0x39, 0x23, 0x2B, 0xE1, 0xE3, 0xE5, 0xE9, 0xF9):
    INDEXED[_op] = ("IX other", 2)
for _op in (0x21, 0x22, 0x2A):
    INDEXED[_op] = ("IX other", 4)
for _op in (0x34, 0x35, 0x86, 0x8E, 0x96, 0x9E, 0xA6, 0xAE, 0xB6, 0xBE):
    INDEXED[_op] = ("IX ALU", 3)
for _op in (0x46, 0x4E, 0x56, 0x5E, 0x66, 0x6E, 0x7E, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x77):
    INDEXED[_op] = ("IX LD", 3)
INDEXED[0x36] = ("IX LD", 4)


def decode(data, at):
    """(length, class) of the instruction at `at`; class None when the form
    is undocumented or unlisted, or runs past the end."""
    op = data[at]
    rest = len(data) - at
    if op == 0xCB:
        return 2, (cb_class(data[at + 1]) if rest >= 2 else None)
    if op == 0xED:
        if rest < 2:
            return 1, None
        name, length = ed_class(data[at + 1])
        return length, name if rest >= length else None
    if op in (0xDD, 0xFD):
        if rest < 2:
            return 1, None
        second = data[at + 1]
        if second == 0xCB:
            if rest < 4:
                return 1, None
            return 4, ("IX CB" if (data[at + 3] & 7) == 6 and cb_class(data[at + 3]) else None)
        if second not in INDEXED:
            return 1, None
        name, length = INDEXED[second]
        return length, name if rest >= length else None
    length = main_length(op)
    return length, main_class(op) if rest >= length else None


def class_stream(data):
    """The classes of a decoding in a row, split where a form is refused."""
    runs, run, at = [], [], 0
    while at < len(data):
        length, name = decode(data, at)
        if name is None:
            if run:
                runs.append(run)
            run = []
            at += 1
            continue
        run.append(C[name])
        at += length
    if run:
        runs.append(run)
    return runs


class Counts:
    def __init__(self):
        self.pairs = [[0] * len(CLASSES) for _ in range(START + 1)]
        self.single = [0] * len(CLASSES)

    def add(self, data):
        for run in class_stream(data):
            prev = START
            for c in run:
                self.pairs[prev][c] += 1
                self.single[c] += 1
                prev = c

    def log_probabilities(self):
        total = sum(self.single) + FLOOR * len(CLASSES)
        unigram = [(n + FLOOR) / total for n in self.single]
        rows = []
        for row in self.pairs:
            n = sum(row)
            rows.append([math.log((row[c] + PRIOR * unigram[c]) / (n + PRIOR)) for c in range(len(CLASSES))])
        return rows


# -- the corpus ---------------------------------------------------------------

def read_ihx(path):
    image = {}
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line.startswith(":") or line[7:9] != "00":
                continue
            count, address = int(line[1:3], 16), int(line[3:7], 16)
            for i in range(count):
                image[address + i] = int(line[9 + 2 * i:11 + 2 * i], 16)
    return image


def truth_runs(name):
    """(bytes, is_code) of each truth run of a program, in address order."""
    image = read_ihx(os.path.join(CORPUS, name + ".ihx"))
    runs = []
    with open(os.path.join(CORPUS, name + ".truth")) as f:
        for line in f:
            first, last, kind = line.split()
            data = bytes(image.get(a, 0xFF) for a in range(int(first, 16), int(last, 16) + 1))
            runs.append((data, kind == "code"))
    return runs


class XorShift:
    """A fixed generator, so the data made here depends on no library."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x

    def below(self, n):
        return self.next() % n


WORDS = ["READY", "ERROR", "SYNTAX", "OUT OF MEMORY", "PRESS ANY KEY", "LOAD", "SAVE", "PRINT", "GOTO",
         "Score:", "Game Over", "Insert disk", "file not found", "Bad command", "OK", "BREAK", "Hello, world",
         "%d bytes free", "Level", "Lives", "(C) 1985", "NEXT", "RETURN", "INPUT", "Overflow", "Divide by zero"]


def synthetic_text(rng, size):
    out = bytearray()
    while len(out) < size:
        words = [WORDS[rng.below(len(WORDS))] for _ in range(1 + rng.below(4))]
        text = " ".join(words).encode()
        style = rng.below(4)
        if style == 0:
            out += text + b"\x00"
        elif style == 1:
            out += text[:-1] + bytes([text[-1] | 0x80])  # last character with bit 7 set
        elif style == 2:
            out += bytes([len(text)]) + text  # length in front
        else:
            out += text + b"\r\n\x00"
    return bytes(out[:size])


def synthetic_words(rng, size):
    out = bytearray()
    while len(out) < size:
        base = rng.below(0x10000) & 0xFFF0
        step = 1 + rng.below(64)
        for i in range(4 + rng.below(24)):
            word = (base + i * step + rng.below(step)) & 0xFFFF
            out += bytes([word & 0xFF, word >> 8])
    return bytes(out[:size])


def synthetic_bitmap(rng, size):
    out = bytearray()
    while len(out) < size:
        kind = rng.below(3)
        for _ in range(8):
            if kind == 0:  # a glyph: a few set columns, mirrored now and then
                row = rng.below(256) & rng.below(256)
                if rng.below(2):
                    row = row | int("{:08b}".format(row)[::-1], 2)
                out.append(row & 0x7E)
            elif kind == 1:  # a sprite row: runs of set bits
                width = rng.below(9)
                out.append(((0xFF << (8 - width)) & 0xFF) >> rng.below(8 - width + 1))
            else:  # a pattern repeated with a shift
                out.append((0x55 << (len(out) & 1)) & 0xFF if rng.below(2) else 0x18 * (1 + rng.below(3)))
    return bytes(out[:size])


def synthetic_fill(rng, size):
    out = bytearray()
    while len(out) < size:
        out += bytes([(0x00, 0xFF, 0xE5, 0x20, 0x76)[rng.below(5)]]) * (4 + rng.below(60))
    return bytes(out[:size])


def synthetic_byte_table(rng, size):
    out = bytearray()
    while len(out) < size:
        kind = rng.below(3)
        n = 8 + rng.below(56)
        if kind == 0:  # small numbers: lengths, counts, key codes
            out += bytes(rng.below(32) for _ in range(n))
        elif kind == 1:  # a rising table
            v = rng.below(64)
            for _ in range(n):
                v = (v + rng.below(8)) & 0xFF
                out.append(v)
        else:  # a sine-like wave
            out += bytes(int(127.5 + 127 * math.sin(2 * math.pi * i / n)) for i in range(n))
    return bytes(out[:size])


def synthetic_random(rng, size):
    return bytes(rng.below(256) for _ in range(size))


SYNTHETIC = [  # (maker, seed, bytes)
    (synthetic_text, 1001, 16384),
    (synthetic_words, 1002, 8192),
    (synthetic_bitmap, 1003, 8192),
    (synthetic_fill, 1004, 4096),
    (synthetic_byte_table, 1005, 8192),
    (synthetic_random, 1006, 16384),
]


def training_programs():
    return sorted(f[:-6] for f in os.listdir(CORPUS) if f.endswith(".truth"))


def train():
    code, data = Counts(), Counts()
    for name in training_programs():
        for run, is_code in truth_runs(name):
            (code if is_code else data).add(run)
    for maker, seed, size in SYNTHETIC:
        rng = XorShift(seed)
        # In pieces, as data stands between routines.
        left = size
        while left > 0:
            piece = min(left, 16 + rng.below(240))
            data.add(maker(rng, piece))
            left -= piece
    code_rows, data_rows = code.log_probabilities(), data.log_probabilities()
    table = []
    for prev in range(START + 1):
        table.append([max(-32767, min(32767, round(LLR_SCALE * (code_rows[prev][c] - data_rows[prev][c]))))
                      for c in range(len(CLASSES))])
    return table, code, data


def class_table(classify):
    return [C[name] if name is not None else INVALID for name in (classify(op) for op in range(256))]


def write_table(path, table, code, data):
    main = [INVALID if op in (0xCB, 0xDD, 0xED, 0xFD) else C[main_class(op)] for op in range(256)]
    cb = class_table(cb_class)
    ed = class_table(lambda op: ed_class(op)[0])
    indexed = [C[INDEXED[op][0]] if op in INDEXED else INVALID for op in range(256)]
    indexed[0xCB] = C["IX CB"]  # the class of DD CB d op where op is documented

    def rows(values, width=16):
        return "\n".join("    " + ", ".join("%d" % v for v in values[i:i + width]) + ","
                         for i in range(0, len(values), width))

    out = []
    out.append("// Generated by bench/code_model/train.py from bench/real_corpus (held_back left out)\n")
    out.append("// and data made from fixed seeds; do not edit: rerun the script.\n")
    out.append("// Trained on %d code and %d data instructions.\n" % (sum(code.single), sum(data.single)))
    out.append('#include "trace/code_model_table.h"\n\nnamespace tracer {\n')
    out.append("// Classes: %s.\n" % "; ".join("%d %s" % (i, n) for i, n in enumerate(CLASSES)))
    for name, values in (("MAIN_CLASS", main), ("CB_CLASS", cb), ("ED_CLASS", ed), ("INDEXED_CLASS", indexed)):
        out.append("const std::array<std::uint8_t, 256> %s = {\n%s\n};\n" % (name, rows(values)))
    flat = [v for row in table for v in row]
    out.append("const std::array<std::int16_t, %d> CLASS_LLR = {\n%s\n};\n" % (len(flat), rows(flat, 14)))
    out.append("}  // namespace tracer\n")
    with open(path, "w") as f:
        f.write("".join(out))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    committed = os.path.join(ROOT, "src", "trace", "code_model_table.cpp")
    parser.add_argument("--out", default=committed)
    parser.add_argument("--check", action="store_true", help="compare a fresh table with the committed one")
    args = parser.parse_args()
    table, code, data = train()
    if not args.check:
        write_table(args.out, table, code, data)
        return 0
    with tempfile.TemporaryDirectory() as scratch:
        fresh = os.path.join(scratch, "code_model_table.cpp")
        write_table(fresh, table, code, data)
        if not filecmp.cmp(fresh, committed, shallow=False):
            print("code_model_table.cpp differs from what train.py writes; rerun bench/code_model/train.py")
            return 1
    print("code_model_table.cpp is what train.py writes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
