#include "report/ansi_report.h"

#include <string>
#include <string_view>
#include <utility>

#include "base/run_end.h"
#include "base/text_helpers.h"
#include "dos/console.h"
#include "os/host_paths.h"
#include "report/output.h"
#include "report/text_report.h"

namespace zorvane {
namespace {

struct SgrCode {
  std::string_view code;  // the two characters after the backslash
  std::string_view sequence;
};

constexpr SgrCode kSgrCodes[] = {
    {"RD", "\x1b[0;31m"}, {"IV", "\x1b[7m"},    {"WH", "\x1b[1;37m"}, {"LC", "\x1b[1;36m"},
    {"YE", "\x1b[1;33m"}, {"BL", "\x1b[0;34m"}, {"NO", "\x1b[0m"},
};

// The report's lines, each ended with CR LF, gathered for one write: a
// report is a few hundred lines at most, and a write a line would cost a
// system call each.
class AnsiLines final : public LineSink {
 public:
  explicit AnsiLines(std::string& bytes) : bytes_(bytes) {}
  void line(const std::string& x) override {
    bytes_ += ansi_line(x);
    bytes_ += kLineEnd;
  }

 private:
  std::string& bytes_;
};

}  // namespace

std::string ansi_line(const std::string& x) {
  std::string out;
  out.reserve(x.size() + 32);
  size_t at = 0;
  while (at < x.size()) {
    const unsigned char c = static_cast<unsigned char>(x[at]);
    if (c == '\\') {
      // A code is the backslash and (up to) the two characters after it.
      const std::string_view code = std::string_view(x).substr(at + 1, 2);
      for (const SgrCode& s : kSgrCodes) {
        if (s.code == code) out += s.sequence;
      }
      at += 1 + code.size();
      continue;
    }
    out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    ++at;
  }
  return out;
}

AnsiReport::AnsiReport(AnsiReportOptions options, BoardFiles& board_files, DirListings& listings,
                       Publisher& publisher)
    : options_(std::move(options)),
      board_files_(board_files),
      listings_(listings),
      publisher_(publisher),
      files_(options_.ext, "ANSI report file", Site::kAnsiCreate, options_.prog_name, options_.history, board_files,
             listings) {}

bool AnsiReport::open_file(const std::string& name) { return files_.open(name, file_); }

void AnsiReport::report(const AreaResult& result) {
  if (!open_file(result.name)) return;
  std::string bytes;
  AnsiLines lines(bytes);
  write_report(lines, options_.look, result);
  if (DosError e = file_.write(bytes.data(), bytes.size())) fatal(e, Site::kAnsiWrite, file_.failure());
  finish_file();
}

void AnsiReport::finish_file() {
  if (const std::string no = conflict(file_); !no.empty()) {
    std::string what =
        file_.dos_name() + " (" + shown_host_path(file_.published_path()) + ") " + no + "; it is not replaced";
    file_.discard();
    fatal(kDosAccessDenied, Site::kAnsiFinish, what);
  }
  const std::string_view reset = kAnsiReset;
  if (DosError e = file_.write(reset.data(), reset.size())) fatal(e, Site::kAnsiFinish, file_.failure());
  if (DosError e = publisher_.publish(file_)) fatal(e, Site::kAnsiFinish, file_.failure());
}

}  // namespace zorvane
