#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "front/run_options.h"

struct Run;

void resetRunState(Run& run);

// The input format chosen by the extension of a name.
InputFormat inputFormatOf(const std::string& name);
// The input format --format names (an extension without its dot, any case:
// bin, txt, ihx, hex, dmp, pbf, bas, cmt, bmp); false for no such name.
bool inputFormatNamed(const std::string& name, InputFormat& format);

// The output name that an output format and a source mode (/nc, /ac) give
// for a source name.
std::string outputNameFor(OutputFormat format, std::uint32_t sourceMode, const std::string& sourceName);
// The symbol file that /sym writes: the input's name with the extension .sym.
std::string symbolOutputName(const std::string& sourceName);

// The name of the /sym output: beside the output that --output chose, else
// beside the input; with the standard output as the output, in the current
// directory.
std::string symbolOutputNameOf(const Run& run);
// The page that /html writes, named and placed as the /sym output, with the
// extension .html.
std::string htmlOutputNameOf(const Run& run);

// Whether the run may write an output of this name, asked before any work:
// refused (reported, false) when it is a file the run read (the input, the
// symbol file, an include: by name, link or hard link), with
// "Invalid Source File Name." and a line naming which, or when it is not a
// regular file (a directory, FIFO, socket or device other than /dev/null and
// /dev/full), with "File Create Error.", or when another output of the run
// (claimed before under `role`) is that file, with "Invalid Source File
// Name." and a line naming both.
[[nodiscard]] bool outputNameAllowed(Run& run, const std::string& name, const std::string& role);

enum class SequenceResult {
  DISASSEMBLE,  // the image is loaded and the disassembly follows
  DONE,         // a conversion or split ended the run and went well
  FAILED,       // the run is over; the failure has been reported
};

// Reset, symbol file, load, check, and conversion.
[[nodiscard]] SequenceResult runSequence(Run& run);
