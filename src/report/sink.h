// An output of the run: it is handed each area's result right after the
// area's scan (when per-area reports are on), the global result after the
// last area, and told when the run has ended. Every output is one sink; the
// run calls them in the order they were made.
#ifndef ZORVANE_REPORT_SINK_H_
#define ZORVANE_REPORT_SINK_H_

#include "base/area_result.h"

namespace zorvane {

class ReportSink {
 public:
  virtual ~ReportSink() = default;
  // Before the first area: what comes ahead of every report.
  virtual void begin_run() {}
  virtual void area(const AreaResult& result) = 0;
  virtual void global(const AreaResult& result) = 0;
  // After the last report: files finished and handed to the publisher.
  virtual void finish() {}
};

}  // namespace zorvane

#endif  // ZORVANE_REPORT_SINK_H_
