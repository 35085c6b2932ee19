#pragma once
// What a run knows about its labels and data areas, written back in the
// language of "symbol.h", so that the next run starts from it.
#include <string>

#include "labels/data_areas.h"
#include "labels/label_table.h"

// The text of a symbol file that defines every label as EQU and every area as
// SA, SAW, SAS or SAB, the first label at an area's start on the area's own
// line. Read back, it rebuilds both lists in the same order, which is what
// makes a later run write the same map list and find the same areas first.
// `title` goes into the comment line at the top.
std::string symbolFileText(const LabelTable& labels, const DataAreaList& areas, const std::string& title);
