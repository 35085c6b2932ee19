#pragma once
// The source file as it is written: its header can only be told once the
// final pass is over, so the pass writes the body to a scratch file and the
// header and the body go together under the output's name afterwards.
#include <string>
#include <vector>

#include "common/file_identity.h"

#include "common/console.h"
#include "common/output_file.h"
#include "labels/label_table.h"
#include "listing/listing_sink.h"
#include "listing/source_sink.h"

// Where the source goes: the file `name`, or the standard output (with
// `name` for the messages).
struct SourceTarget {
  const std::string& name;
  bool standardOutput = false;
  // The files the run read, which the source never replaces.
  const std::vector<FileRead>* filesRead = nullptr;
};

// Writes the sink's header and then `body` (the scratch file the final
// pass wrote through `sink`, or the text it holds in memory) to the target; the scratch file goes whatever
// happens. False, with the failure said on the console, when the source
// could not be written whole.
bool writeSourceFile(OutputFile& body, const SourceSink& sink, const LabelTable& labels, const OutputFrame& frame,
                     const SourceTarget& target, Console& console);
