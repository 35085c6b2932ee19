#include "listing/source_sink.h"

#include "common/banner.h"
#include "common/text_format.h"
#include "listing/sdas_syntax.h"

void SourceSink::writeHeader(OutputFile& out, const LabelTable& labels, const OutputFrame& frame) const {
  const SourceSyntax syntax = layout_.syntax;
  out.write("\n;" + bannerLead());
  out.write(format("DISASSEMBLY LIST OF [%s]\n\n", frame.sourceName.c_str()));
  // Every label an operand names but no line defines: those outside the
  // image and those that fell inside an instruction or a data statement.
  for (const Label& label : labels.entries) {
    if (!label.used || wroteLabel(label.name)) continue;
    if (syntax == SYNTAX_SDAS) {
      out.write(label.name + " = " + sdasNumber(label.address) + "\t;" + label.comment + "\n");
      continue;
    }
    // z80asm takes an equate only behind a label with its colon.
    const bool colon = syntax == SYNTAX_Z80ASM;
    const char* fmt = label.address < 0xA000 ? (colon ? "%s:\tEQU\t%04XH\t;%s\n" : "%s\tEQU\t%04XH\t;%s\n")
                                             : (colon ? "%s:\tEQU\t%05XH\t;%s\n" : "%s\tEQU\t%05XH\t;%s\n");
    out.write(format(fmt, label.name.c_str(), label.address, label.comment.c_str()));
  }
  if (syntax == SYNTAX_SDAS) {
    // sdasz80 places code at fixed addresses only in an absolute area.
    out.write("\n\t.area\tTORV (ABS)\n\t.org\t" + sdasNumber(frame.start) + "\n;\n");
  } else {
    out.write(frame.start < 0xA000 ? format("\nORG\t%04XH\n;\n", frame.start)
                                   : format("\nORG\t%05XH\n;\n", frame.start));
  }
  if (frame.exec != 0) out.write(";START\tSTART\n;\n");
}
