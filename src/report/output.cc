#include "report/output.h"

#include "base/run_end.h"
#include "base/text_helpers.h"
#include "dos/console.h"
#include "dos/path_resolver.h"

namespace zorvane {

std::string strip_color(std::string x) {
  for (size_t at = x.find('\\'); at != std::string::npos; at = x.find('\\')) {
    x.erase(at, 3);
  }
  return x;
}

std::string center(const std::string& x, uint8_t len) {
  size_t lx = strip_color(x).size();
  if (lx > len) return x;
  return cut_to_255(std::string((len - lx) / 2, ' ') + x);
}

void pad(std::string& x, uint8_t num) {
  while (x.size() < num) x += ' ';
}

void write_screen_line(const std::string& x, bool strip_codes) {
  std::string line = (strip_codes ? strip_color(x) : x) + kLineEnd;
  std::string why;
  if (DosError e = screen_write(line, &why)) fatal(e, Site::kScreenWrite, "standard output: " + why);
}

void output_line(ReportState& r, const std::string& x) {
  std::string no_color = strip_color(x);
  write_screen_line(r.color_screen ? x : no_color, false);
  if (r.outdev & kFile) {
    std::string line = (r.color_file ? x : no_color) + kLineEnd;
    if (DosError e = r.out_file.write(line.data(), line.size())) fatal(e, Site::kFileWrite, r.out_file.failure());
  }
  if (r.outdev & kPrinter) {
    if (DosError e = printer_write(r.lst, x + kLineEnd)) fatal(e, Site::kPrinterWrite, printer_failure(r.lst));
  }
}

void finish_report_file(ReportState& r, Site site) {
  // A report file the run has since found to be one of the board's own
  // (a .DIR, .DLS or FILE*.DEF read after it was opened) is not put in place.
  if (r.board_files.count(r.out_file.target_identity()) > 0) {
    std::string what = r.out_file.dos_name() + " (" + shown_host_path(r.out_file.published_path()) +
                       ") is one of the board's own files; it is not replaced";
    r.out_file.discard();
    fatal(kDosAccessDenied, site, what);
  }
  if (r.color_file) {
    std::string line = std::string("\\NO") + kLineEnd;
    if (DosError e = r.out_file.write(line.data(), line.size())) fatal(e, site, r.out_file.failure());
  }
  if (DosError e = r.out_file.close()) fatal(e, site, r.out_file.failure());
}

}  // namespace zorvane
