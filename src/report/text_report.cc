/*
 * Writes each area's result and the global one as text to the screen and, where the options ask
 * for it, to the printer and a report file. area() and global() both go through report(), which
 * turns the options into a Destinations and hands it to the layout code with the result. Both file
 * modes share file_: begin_run() opens it once for the whole run, or report() opens and finishes
 * it for each result. begin_run() therefore comes before any result and finish() after the last,
 * when the single file is published and the printer closed.
 */
#include "report/text_report.h"

#include <string>
#include <utility>

#include "base/config_record.h"
#include "base/run_end.h"
#include "base/text_helpers.h"
#include "dos/console.h"

namespace zorvane {

std::string report_file_name_problem(const std::string& name) {
  // Only a name that is exactly . or .. is caught as such, so A..B passes this test, while C:NEWS
  // and SUB/NEWS are turned down for their separators.
  if (name == "." || name == ".." || name.find_first_of("\\/:") != std::string::npos) {
    return "its name holds \\, / or :, or is . or .., which would place the file outside the current directory";
  }
  if (is_dos_device_name(name)) {
    return std::string("its name is a DOS device's (") + kDosDeviceNames +
           "), so that the file would be the device, not a file";
  }
  return "";
}

TextReport::TextReport(TextReportOptions options, BoardFiles& board_files, DirListings& listings,
                       Publisher& publisher)
    : options_(std::move(options)),
      board_files_(board_files),
      listings_(listings),
      publisher_(publisher),
      own_files_(options_.ext, "report file", Site::kReportCreate, options_.prog_name, options_.history, board_files,
                 listings) {
  printer_open(printer_);
}

// The pointers lead to this object's own members, so the result must not outlive it; a null one
// leaves that destination out.
Destinations TextReport::destinations(bool with_file) {
  Destinations to;
  to.color_screen = options_.color_screen;
  to.color_file = options_.color_file;
  to.file = with_file ? &file_ : nullptr;
  to.printer = options_.printer ? &printer_ : nullptr;
  return to;
}

void TextReport::begin_run() {
  const bool single_file = !options_.out_file_name.empty();
  if (single_file) {
    const std::string& name = options_.out_file_name;
    std::string why;
    if (file_.create_whole(name, &listings_)) {
      // The conflict test needs the file already created, because it goes by the identity of the
      // file reached and not by the spelling of its name.
      why = "cannot create the report file " + file_.failure();
    } else if (const std::string no = conflict(file_); !no.empty()) {
      why = "the report file " + name + " (" + shown_host_path(file_.published_path()) + ") " +
            (board_files_.holds(file_.target_identity()) ? "is the board's own " + std::string(kConfigName) : no);
      // Dropped before the run ends, so that nothing takes the place of the file already there.
      file_.discard();
    } else {
      claim_report_file(board_files_, file_, "report file");
    }
    if (!why.empty()) {
      write_screen_line("Error - Can't open output file --> " + name, false);
      write_diagnostic(options_.prog_name, Severity::kError, why);
      early_end();
    }
  }
  write_banner(destinations(single_file), options_.prog_name);
}

void TextReport::area(const AreaResult& result) { report(result); }

void TextReport::global(const AreaResult& result) { report(result); }

bool TextReport::open_own_file(const std::string& name) { return own_files_.open(name, file_); }

void TextReport::report(const AreaResult& result) {
  const bool single_file = !options_.out_file_name.empty();
  bool own_file = false;
  if (options_.per_report_files) {
    own_file = open_own_file(result.name);
    // The banner reaches the screen (and printer) before the file is a destination.
    write_banner(destinations(false), options_.prog_name);
  }
  // A report that got no file of its own still goes to the screen and printer; finish_file() is
  // then passed over, as there is nothing to publish.
  write_report(destinations(single_file || own_file), options_.look, result);
  if (own_file) finish_file(Site::kReportFinish);
}

void TextReport::finish_file(Site site) {
  // A report file the run has since found to be one of the board's own
  // (a .DIR, .DLS or FILE*.DEF read after it was opened) is not put in place.
  if (const std::string no = conflict(file_); !no.empty()) {
    // The text is put together before the discard, while file_ still stands for the file it names.
    std::string what = file_.dos_name() + " (" + shown_host_path(file_.published_path()) + ") " + no + "; it is not replaced";
    file_.discard();
    fatal(kDosAccessDenied, site, what);
  }
  // This has to be written ahead of publish(), which hands the file over; with -e= each report's
  // file gets its own such line.
  if (options_.color_file) {
    std::string line = std::string("\\NO") + kLineEnd;
    if (DosError e = file_.write(line.data(), line.size())) fatal(e, site, file_.failure());
  }
  if (DosError e = publisher_.publish(file_)) fatal(e, site, file_.failure());
}

void TextReport::finish() {
  // Files made by -e= were each finished in report(), so only the single file is left to do here.
  if (!options_.out_file_name.empty()) finish_file(Site::kReportFileClose);
  if (options_.printer) {
    std::string ff = std::string("\f") + kLineEnd;
    if (DosError e = printer_write(printer_, ff)) fatal(e, Site::kPrinterFinish, printer_failure(printer_));
  }
  // Closed even without -p, to match the constructor, which opens it whatever the options say.
  if (DosError e = printer_close(printer_)) fatal(e, Site::kPrinterFinish, printer_failure(printer_));
  if (options_.color_screen) {
    std::string line = std::string("\\NO") + kLineEnd;
    std::string why;
    if (DosError e = screen_write(line, &why)) fatal(e, Site::kScreenFinish, "standard output: " + why);
  }
}

}  // namespace zorvane
