// The run's outputs: one sink for each the options chose, in the order
// they are handed each result.
#ifndef ZORVANE_DRIVER_SINKS_H_
#define ZORVANE_DRIVER_SINKS_H_

#include <memory>
#include <string>
#include <vector>

#include "base/board_files.h"
#include "base/config_record.h"
#include "dos/path_resolver.h"
#include "dos/publisher.h"
#include "driver/options.h"
#include "report/sink.h"

namespace zorvane {

// What every sink may be made from.
struct SinkContext {
  const Options& options;
  const ConfigRecord& config;
  const std::string& prog_name;
  BoardFiles& board_files;
  DirListings& listings;
  Publisher& publisher;
};

std::vector<std::unique_ptr<ReportSink>> make_sinks(const SinkContext& c);

}  // namespace zorvane

#endif  // ZORVANE_DRIVER_SINKS_H_
