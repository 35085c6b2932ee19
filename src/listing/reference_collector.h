#pragma once
// The sink that learns, for /x, who refers to each label: every line whose
// operand names a label counts once for it.
#include <cstddef>

#include "labels/cross_reference.h"
#include "listing/line_sink.h"

class ReferenceCollector : public LineSink {
 public:
  // `labels`: how many labels there are, at most, to refer to.
  ReferenceCollector(CrossReference& references, std::size_t labels) : references_(references), labels_(labels) {}
  void begin() override {
    references_.clear();
    references_.reserve(labels_);
  }
  void line(const ListingLine& line) override {
    const LineRecord& record = line.record;
    if ((line.kind == LINE_INSTRUCTION || line.kind == LINE_DATA) && record.referenceHow != 0) {
      references_.add(record.referenceLabel, record.address, record.referenceHow);
    }
  }

 private:
  CrossReference& references_;
  std::size_t labels_;
};
