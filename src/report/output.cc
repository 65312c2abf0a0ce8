#include "report/output.h"

#include "base/run_end.h"
#include "base/text_helpers.h"
#include "dos/console.h"
#include "dos/path_resolver.h"

namespace zorvane {

std::string STRIP_COLOR(std::string X) {
  for (size_t at = X.find('\\'); at != std::string::npos; at = X.find('\\')) {
    X.erase(at, 3);
  }
  return X;
}

std::string CENTER(const std::string& X, uint8_t LEN) {
  size_t LX = STRIP_COLOR(X).size();
  if (LX > LEN) return X;
  return text(std::string((LEN - LX) / 2, ' ') + X);
}

void PAD(std::string& X, uint8_t NUM) {
  while (X.size() < NUM) X += ' ';
}

void write_screen_line(const std::string& X, bool strip_codes) {
  std::string line = (strip_codes ? STRIP_COLOR(X) : X) + K_LINE_END;
  std::string why;
  if (DosError e = screen_write(line, &why)) fatal(e, Site::kScreenWrite, "standard output: " + why);
}

void OUTPUT_LINE(ReportState& R, const std::string& X) {
  std::string NO_COLOR = STRIP_COLOR(X);
  write_screen_line(R.COLOR_SCREEN ? X : NO_COLOR, false);
  if (R.OUTDEV & K_FILE) {
    std::string line = (R.COLOR_FILE ? X : NO_COLOR) + K_LINE_END;
    if (DosError e = R.OUT_FILE.write(line.data(), line.size())) fatal(e, Site::kFileWrite, R.OUT_FILE.failure());
  }
  if (R.OUTDEV & K_PRINTER) {
    if (DosError e = printer_write(R.LST, X + K_LINE_END)) fatal(e, Site::kPrinterWrite, printer_failure(R.LST));
  }
}

void finish_report_file(ReportState& R, Site site) {
  // A report file the run has since found to be one of the board's own
  // (a .DIR, .DLS or FILE*.DEF read after it was opened) is not put in place.
  if (R.BOARD_FILES.count(R.OUT_FILE.target_identity()) > 0) {
    std::string what = R.OUT_FILE.dos_name() + " (" + shown_host_path(R.OUT_FILE.published_path()) +
                       ") is one of the board's own files; it is not replaced";
    R.OUT_FILE.discard();
    fatal(kDosAccessDenied, site, what);
  }
  if (R.COLOR_FILE) {
    std::string line = std::string("\\NO") + K_LINE_END;
    if (DosError e = R.OUT_FILE.write(line.data(), line.size())) fatal(e, site, R.OUT_FILE.failure());
  }
  if (DosError e = R.OUT_FILE.close()) fatal(e, site, R.OUT_FILE.failure());
}

}  // namespace zorvane
