#pragma once
// The sink that learns, for /x, who refers to each label: every line whose
// operand names a label counts once for it.
#include "labels/cross_reference.h"
#include "listing/line_sink.h"

class ReferenceCollector : public LineSink {
 public:
  explicit ReferenceCollector(CrossReference& references) : references_(references) {}
  void begin() override { references_.clear(); }
  void line(const ListingLine& line) override {
    const LineRecord& record = line.record;
    if ((line.kind == LINE_INSTRUCTION || line.kind == LINE_DATA) && record.referenceHow != 0) {
      references_.add(record.referenceLabel, record.address, record.referenceHow);
    }
  }

 private:
  CrossReference& references_;
};
