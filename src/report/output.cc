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
  const std::string& SCREEN_LINE = RUN.COLOR_SCREEN ? X : NO_COLOR;
  if (RUN.HOLD_OUTPUT) {
    RUN.HELD_SCREEN += SCREEN_LINE;
    RUN.HELD_SCREEN += K_LINE_END;
  } else {
    write_screen_line(SCREEN_LINE, false);
  }
  if (RUN.OUTDEV & K_FILE) {
    const std::string& FILE_LINE = RUN.COLOR_FILE ? X : NO_COLOR;
    if (RUN.HOLD_OUTPUT) {
      RUN.HELD_FILE += FILE_LINE;
      RUN.HELD_FILE += K_LINE_END;
    } else {
      std::string line = FILE_LINE + K_LINE_END;
      if (int e = dos_write(RUN.OUT_FILE, line.data(), line.size())) fatal(e, Site::kFileWrite);
    }
  }
  if (RUN.OUTDEV & K_PRINTER) {
    if (int e = printer_write(RUN.LST, X + K_LINE_END)) fatal(e, Site::kPrinterWrite);
  }
}

void hold_report_output() { RUN.HOLD_OUTPUT = true; }

void release_report_output() {
  RUN.HOLD_OUTPUT = false;
  // Each is taken out before it is written, so that what failed to go out
  // is not written again at the end; the file's lines stay held while the
  // screen's are written, and a failed screen still leaves them to the end.
  std::string screen, file;
  screen.swap(RUN.HELD_SCREEN);
  if (!screen.empty()) {
    if (int e = screen_write(screen)) fatal(e, Site::kScreenWrite);
  }
  file.swap(RUN.HELD_FILE);
  if (!file.empty()) {
    if (int e = dos_write(RUN.OUT_FILE, file.data(), file.size())) fatal(e, Site::kFileWrite);
  }
}

void release_report_output_unchecked() {
  RUN.HOLD_OUTPUT = false;
  if (!RUN.HELD_SCREEN.empty()) screen_write(RUN.HELD_SCREEN);
  if (!RUN.HELD_FILE.empty() && RUN.OUT_FILE.is_open()) {
    dos_write(RUN.OUT_FILE, RUN.HELD_FILE.data(), RUN.HELD_FILE.size());
  }
  RUN.HELD_SCREEN.clear();
  RUN.HELD_FILE.clear();
}

}  // namespace zorvane
