#include "report/output.h"

#include "driver/records.h"
#include "driver/run_state.h"
#include "platform/console.h"
#include "platform/run_end.h"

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
  if (int e = screen_write(line)) fatal(e, Site::kScreenWrite);
}

void OUTPUT_LINE(const std::string& X) {
  std::string NO_COLOR = STRIP_COLOR(X);
  write_screen_line(RUN.COLOR_SCREEN ? X : NO_COLOR, false);
  if (RUN.OUTDEV & K_FILE) {
    std::string line = (RUN.COLOR_FILE ? X : NO_COLOR) + K_LINE_END;
    if (int e = dos_write(RUN.OUT_FILE, line.data(), line.size())) fatal(e, Site::kFileWrite);
  }
  if (RUN.OUTDEV & K_PRINTER) {
    if (int e = printer_write(RUN.LST, X + K_LINE_END)) fatal(e, Site::kPrinterWrite);
  }
}

void finish_report_file(Site site) {
  if (RUN.COLOR_FILE) {
    std::string line = std::string("\\NO") + K_LINE_END;
    if (int e = dos_write(RUN.OUT_FILE, line.data(), line.size())) fatal(e, site);
  }
  if (int e = dos_close(RUN.OUT_FILE)) fatal(e, site);
}

}  // namespace zorvane
