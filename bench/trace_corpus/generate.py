#!/usr/bin/env python3
"""Writes Z80 programs that mix routines with data, with the truth of which
bytes are code.

Each program is a list of segments; a label T_C_n or T_D_n opens every code
or data segment and T_END closes the last, so the assembler's symbol output
tells which address ranges hold code. A program "direct" reaches every
routine through calls and jumps; a program "table" also has handlers that
only a dispatcher reaches, through a table of routine addresses and JP (HL),
or through an address loaded into a register.

    generate.py DIR NAME SEED KIND [ROUTINES]

writes DIR/NAME.asm; assemble it with pasmo to get NAME.bin and NAME.sym.
"""
import random
import sys

ORG = 0x8000
REGS = ["A", "B", "C", "D", "E", "H", "L"]
CONDS = ["NZ", "Z", "NC", "C", "PO", "PE", "P", "M"]
JR_CONDS = ["NZ", "Z", "NC", "C"]
WORDS = ["HELLO", "WORLD", "ERROR", "READY", "SYNTAX", "MEMORY", "LOAD",
         "SAVE", "PRINT", "OVERFLOW", "FILE NOT FOUND", "BREAK", "OK",
         "INPUT", "NEXT WITHOUT FOR", "TYPE MISMATCH", "DIVISION BY ZERO"]


class Program:
    def __init__(self, seed, kind, routines):
        self.rng = random.Random(seed)
        self.kind = kind
        self.count = routines
        self.lines = []
        self.segment = 0
        self.local = 0
        self.data_labels = []    # labels of data segments that code may name
        self.word_tables = []    # (label, targets) of tables of data pointers

    def emit(self, text):
        self.lines.append(text)

    def open_segment(self, code):
        self.emit("T_%s_%d:" % ("C" if code else "D", self.segment))
        self.segment += 1

    def new_label(self, stem):
        self.local += 1
        return "%s_%d" % (stem, self.local)

    # One instruction that neither jumps nor calls.
    def plain(self):
        r = self.rng
        a, b = r.choice(REGS), r.choice(REGS)
        n = r.randrange(256)
        d = r.randrange(-20, 20)
        forms = [
            "LD %s,%s" % (a, b), "LD %s,%d" % (a, n), "LD %s,(HL)" % a,
            "LD (HL),%s" % a, "INC %s" % a, "DEC %s" % a,
            "ADD A,%s" % a, "SUB %s" % a, "AND %d" % n, "XOR %s" % a,
            "OR %s" % a, "CP %d" % n, "ADC A,%d" % n, "SBC A,%s" % a,
            "LD %s,%d" % (r.choice(["BC", "DE", "HL", "SP"]), r.randrange(65536)),
            "PUSH %s" % r.choice(["BC", "DE", "HL", "AF", "IX", "IY"]),
            "POP %s" % r.choice(["BC", "DE", "HL", "AF", "IX", "IY"]),
            "EX DE,HL", "EX (SP),HL", "EXX", "EX AF,AF'", "DAA", "CPL",
            "SCF", "CCF", "NOP", "RLCA", "RRA", "DI", "EI",
            "INC %s" % r.choice(["BC", "DE", "HL", "IX"]),
            "ADD HL,%s" % r.choice(["BC", "DE", "HL", "SP"]),
            "LD (IX%+d),%s" % (d, a), "LD %s,(IY%+d)" % (a, d),
            "INC (IX%+d)" % d, "LD (IY%+d),%d" % (d, n),
            "BIT %d,%s" % (r.randrange(8), a), "SET %d,(HL)" % r.randrange(8),
            "RES %d,(IX%+d)" % (r.randrange(8), d), "SLA %s" % a, "RR %s" % a,
            "LDIR", "LDDR", "NEG", "IM 1", "SBC HL,DE", "ADC HL,BC",
            "OUT (%d),A" % n, "IN A,(%d)" % n, "IN %s,(C)" % a, "OUTI",
        ]
        if self.data_labels:
            lab = r.choice(self.data_labels)
            forms += ["LD HL,%s" % lab, "LD DE,%s" % lab, "LD A,(%s)" % lab,
                      "LD (%s),A" % lab, "LD BC,(%s)" % lab, "LD IX,%s" % lab]
        return r.choice(forms)

    def body(self, name, callees):
        """The inside of one routine: plain instructions, forward branches,
        loops, calls and conditional returns."""
        r = self.rng
        for _ in range(r.randrange(3, 12)):
            pick = r.random()
            if pick < 0.45:
                self.emit("  " + self.plain())
            elif pick < 0.60:
                skip = self.new_label(name)
                if r.random() < 0.5:
                    self.emit("  JR %s,%s" % (r.choice(JR_CONDS), skip))
                else:
                    self.emit("  JP %s,%s" % (r.choice(CONDS), skip))
                for _ in range(r.randrange(1, 4)):
                    self.emit("  " + self.plain())
                self.emit(skip + ":")
            elif pick < 0.70:
                loop = self.new_label(name)
                self.emit("  LD B,%d" % r.randrange(1, 256))
                self.emit(loop + ":")
                for _ in range(r.randrange(1, 4)):
                    self.emit("  " + self.plain())
                self.emit("  DJNZ " + loop)
            elif pick < 0.85 and callees:
                target = r.choice(callees)
                if r.random() < 0.7:
                    self.emit("  CALL " + target)
                else:
                    self.emit("  CALL %s,%s" % (r.choice(CONDS), target))
            elif pick < 0.92:
                self.emit("  RET " + r.choice(CONDS))
            else:
                self.emit("  RST %d" % (8 * r.randrange(8)))

    def ending(self, callees):
        r = self.rng
        if callees and r.random() < 0.3:
            self.emit("  JP " + r.choice(callees))
        elif r.random() < 0.1:
            self.emit("  RETI" if r.random() < 0.5 else "  RETN")
        else:
            self.emit("  RET")

    def data(self):
        r = self.rng
        self.open_segment(False)
        label = self.new_label("DATA")
        self.emit(label + ":")
        pick = r.random()
        if pick < 0.35:
            text = " ".join(r.choice(WORDS) for _ in range(r.randrange(1, 4)))
            if r.random() < 0.5:
                self.emit('  DB "%s",0' % text)
            else:
                self.emit('  DB "%s",%d' % (text[:-1], ord(text[-1]) | 0x80))
        elif pick < 0.55:
            values = [r.randrange(16) for _ in range(r.randrange(4, 24))]
            self.emit("  DB " + ",".join(str(v) for v in values))
        elif pick < 0.70 and self.data_labels:
            targets = [r.choice(self.data_labels) for _ in range(r.randrange(2, 8))]
            self.emit("  DW " + ",".join(targets))
        else:
            values = [r.randrange(256) for _ in range(r.randrange(8, 64))]
            self.emit("  DB " + ",".join(str(v) for v in values))
        self.data_labels.append(label)

    def dispatcher(self, handlers):
        """A routine that jumps through a table of handler addresses, and
        the table itself."""
        table = self.new_label("JTAB")
        self.open_segment(True)
        self.emit("DISPATCH:")
        self.emit("  LD HL," + table)
        self.emit("  ADD A,A")
        self.emit("  LD E,A")
        self.emit("  LD D,0")
        self.emit("  ADD HL,DE")
        self.emit("  LD A,(HL)")
        self.emit("  INC HL")
        self.emit("  LD H,(HL)")
        self.emit("  LD L,A")
        self.emit("  JP (HL)")
        self.open_segment(False)
        self.emit(table + ":")
        self.emit("  DW " + ",".join(handlers))

    def write(self):
        r = self.rng
        names = ["R%d" % i for i in range(self.count)]
        handlers = []
        direct = names
        if self.kind == "table":
            handlers = names[self.count // 2:]
            direct = names[:self.count // 2]
        self.emit("  ORG %05XH" % ORG)
        # Some data before the code names constants the routines use.
        self.data_labels = []
        self.open_segment(True)
        self.emit("MAIN:")
        for name in direct:
            self.emit("  CALL " + name)
        if handlers:
            via_register = handlers[-2:]
            for h in via_register:
                self.emit("  CALL GO_" + h)
            self.emit("  LD A,%d" % r.randrange(len(handlers)))
            self.emit("  CALL DISPATCH")
        self.emit("  JP MAIN")
        for _ in range(2):
            self.data()
        order = names[:]
        r.shuffle(order)
        for name in order:
            self.open_segment(True)
            self.emit(name + ":")
            # Routines call only direct routines, so that handlers stay
            # reachable through the table alone.
            callees = [c for c in direct if c != name]
            self.body(name, callees)
            self.ending(callees)
            for _ in range(r.randrange(0, 3)):
                self.data()
        if handlers:
            self.dispatcher(handlers[:-2] if len(handlers) > 2 else handlers)
            # A handler whose address is loaded into a register pair that
            # the next instructions jump through or push as a return address.
            for h in handlers[-2:]:
                reg = r.choice(["HL", "IX", "IY"])
                self.open_segment(True)
                self.emit("GO_%s:" % h)
                self.emit("  LD %s,%s" % (reg, h))
                if r.random() < 0.5:
                    self.emit("  JP (%s)" % reg)
                else:
                    self.emit("  PUSH " + reg)
                    self.emit("  RET")
            self.data()
        self.emit("T_END:")
        self.emit("  END")
        return "\n".join(self.lines) + "\n"


def main():
    out_dir, name, seed, kind = sys.argv[1:5]
    routines = int(sys.argv[5]) if len(sys.argv) > 5 else 12
    text = Program(int(seed), kind, routines).write()
    with open("%s/%s.asm" % (out_dir, name), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
