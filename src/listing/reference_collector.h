#pragma once
// The sink that learns, for /x, who refers to each label: every line whose
// operand names a label counts once for it.
#include "labels/cross_reference.h"
#include "labels/label_table.h"
#include "listing/line_sink.h"

class ReferenceCollector : public LineSink {
 public:
  // `labels`: the table whose labels the lines name; it stays as it is
  // while the lines come and the lists are read.
  ReferenceCollector(CrossReference& references, const LabelTable& labels) : references_(references), labels_(labels) {}
  void begin() override { references_.clear(&labels_); }
  void line(const ListingLine& line) override {
    const LineRecord& record = line.record;
    if ((line.kind == LINE_INSTRUCTION || line.kind == LINE_DATA) && record.referenceHow != 0) {
      references_.add(record.referenceLabel, record.address, record.referenceHow, record.referenceAddress);
    }
  }

 private:
  CrossReference& references_;
  const LabelTable& labels_;
};
