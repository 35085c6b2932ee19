#pragma once
// The operand notes against the loaded image: a declared one that does not
// fit its instruction is shown, and the trace's findings join the notes.
#include "front/run.h"
#include "trace/flow_trace.h"

// Warns of each OPERAND statement whose address holds no instruction with an
// address operand of the statement's value; such a statement changes nothing.
void checkOperandNotes(Run& run);
// The constants the trace found to be numbers become number notes, and the
// routines it found to read inline data inline notes, where the symbol file
// declares none.
void noteTracedOperands(Run& run, const FlowTrace& trace);
