#pragma once
// What a run knows about its labels and data areas, written back in the
// language of "symbol.h", so that the next run starts from it.
#include <string>

#include "labels/data_areas.h"
#include "labels/label_table.h"

// The text of a symbol file that defines every label as EQU and every area as
// SA, SAW, SAS or SAB, sorted by address so that two runs' files can be
// compared line by line: labels of one address in list order, an area just
// before the labels beyond its start (taking the first label at its start
// onto its own line) but after the areas that start inside it. Read back, it
// rebuilds both lists in that order: the same labels and areas, the same
// name first at each address and the same area owning each address.
// `title` goes into the comment line at the top.
std::string symbolFileText(const LabelTable& labels, const DataAreaList& areas, const std::string& title);
