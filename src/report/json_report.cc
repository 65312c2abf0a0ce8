/*
 * Builds the run's JSON document as text, piece by piece, and writes it through a DosFile as the
 * run goes. begin_run creates the file and writes the head up to the opened "reports" list, area
 * and global each append one object through report, and finish closes the list and hands the file
 * to the publisher; they must come in that order. writing_ stays false when the document is
 * refused, which turns the later calls into no-ops, and any_report_ decides the commas and how the
 * list is closed. The free functions turn CP437 bytes, stored dates and clock times into JSON
 * text. A failed file or clock operation ends the run through fatal at a site of its own kind.
 */
#include "report/json_report.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "base/counters.h"
#include "base/cp437.h"
#include "base/run_end.h"
#include "base/sites.h"
#include "dos/console.h"
#include "dos/host_error.h"
#include "report/output.h"
#include "report/report_layout.h"

namespace zorvane {
namespace {

// The generator member: the program as --version names it.
constexpr const char* kGeneratorName = "zorvane";
constexpr const char* kGeneratorVersion = "1.0.0";

// The cast matters where char is signed: a byte such as 0x80 would otherwise be negative, compare
// below 0x20 and count as a control byte.
bool is_control(char c) {
  const auto b = static_cast<uint8_t>(c);
  return b < 0x20 || b == 0x7F;
}

// A value nlohmann writes: numbers, booleans and texts the program made (ASCII).
template <typename T>
std::string value(const T& v) {
  // dump throws on a string that is not valid UTF-8, so raw CP437 must be converted before it
  // comes here.
  return nlohmann::json(v).dump();
}

const std::string kNull = "null";

// Numbers and the program's own ASCII texts (sizes, dates) need no escaping:
// written directly, since a serializer for each value costs more than the
// rest of the document.
std::string number(uint64_t v) { return std::to_string(v); }
// Nothing is escaped, so a quote or backslash in s would break the document.
std::string ascii(const std::string& s) { return "\"" + s + "\""; }

// The members of one object on one line, each value already JSON.
class Members {
 public:
  Members& add(std::string_view key, const std::string& json) {
    // out_ starts as the brace alone, so a size above 1 means a member is already there and a
    // comma is due.
    out_ += out_.size() > 1 ? ", \"" : "\"";
    out_ += key;
    out_ += "\": ";
    out_ += json;
    return *this;
  }
  std::string text() const { return out_ + "}"; }

 private:
  std::string out_ = "{";
};

// A stored date that is no real day, such as month 13, gives a null "date", while "date_text"
// still shows what was stored.
std::string entry_json(const RankedEntry& e, unsigned rank) {
  const std::optional<CalendarDate> date = calendar_date(e.date);
  return Members()
      .add("rank", number(rank))
      .add("name", json_text(e.name.view()))
      .add("size_bytes", number(e.size_bytes()))
      .add("size", ascii(kilobytes(e.len) + "K"))
      .add("downloads", number(static_cast<uint64_t>(int3_value(e.dls))))
      .add("date", date ? ascii(iso_date(date->year, date->month, date->day)) : kNull)
      .add("date_text", ascii(date_to_string(e.date)))
      .add("description", json_text(e.desc.view()))
      .add("offline", e.offline ? "true" : "false")
      .add("area", json_text(e.area.view()))
      .text();
}

std::string two_digits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

}  // namespace

// Colour codes go before escaping, which would double the backslashes they start with. A path must
// go to json_string instead, or its backslashes would be taken for codes.
std::string json_text(std::string_view cp437) { return json_string(strip_color(std::string(cp437))); }

std::string json_string(std::string_view cp437) {
  std::string_view rest = cp437;
  std::string out = "\"";
  while (!rest.empty()) {
    // When cut stays 0 the first byte is a control byte and is consumed below, so each pass
    // shortens rest and the loop ends.
    size_t cut = 0;
    while (cut < rest.size() && !is_control(rest[cut])) ++cut;
    if (cut > 0) {
      const std::string_view text = rest.substr(0, cut);
      bool plain = true;  // printable ASCII with nothing to escape: as it is
      for (char c : text) plain = plain && c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
      if (plain) {
        out += text;
      } else {
        // The text up to the next control byte, in UTF-8, escaped by nlohmann
        // (quotes and backslashes), without the quotes it puts around it.
        const std::string piece = value(cp437_to_utf8(text, [](std::string&, uint8_t) {}));
        out.append(piece, 1, piece.size() - 2);
      }
    }
    if (cut < rest.size()) {
      static const char kHex[] = "0123456789abcdef";
      const auto b = static_cast<uint8_t>(rest[cut]);
      out += "\\u00";
      out += kHex[b >> 4];
      out += kHex[b & 15];
      ++cut;
    }
    rest.remove_prefix(cut);
  }
  return out + "\"";
}

std::string iso_date(int year, int month, int day) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

std::string iso_date_time(const HostDateTime& t) {
  // The sign is written separately, so the division needs the absolute value: -570 becomes 570,
  // giving 09 and 30 after a "-".
  const int offset = t.utc_offset_minutes < 0 ? -t.utc_offset_minutes : t.utc_offset_minutes;
  return iso_date(t.date.year, t.date.month, t.date.day) + "T" + two_digits(t.hour) + ":" + two_digits(t.minute) +
         ":" + two_digits(t.second) + (t.utc_offset_minutes < 0 ? "-" : "+") + two_digits(offset / 60) + ":" +
         two_digits(offset % 60);
}

std::optional<CalendarDate> calendar_date(DateRec date) {
  const int year = 1900 + date.year;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it indexes kDays.
  if (date.month < 1 || date.month > 12 || date.day < 1) return std::nullopt;
  // Year 100 is 2000, a leap year as a multiple of 400, so 29 February passes; year 0 is 1900,
  // which is not, and the same day is refused.
  const int days = kDays[date.month - 1] + (date.month == 2 && leap ? 1 : 0);
  if (date.day > days) return std::nullopt;
  return CalendarDate{year, date.month, date.day};
}

JsonReport::JsonReport(JsonReportOptions options, BoardFiles& board_files, DirListings& listings,
                       Publisher& publisher)
    : options_(std::move(options)), board_files_(board_files), listings_(listings), publisher_(publisher) {}

void JsonReport::write(const std::string& text) {
  if (DosError e = file_.write(text.data(), text.size())) fatal(e, Site::kJsonWrite, file_.failure());
}

void JsonReport::begin_run() {
  // The file is created first because the conflict check below works on file_; the old document is
  // untouched, as the new one has a temporary name.
  if (DosError e = file_.create_whole_host(options_.file, &listings_)) fatal(e, Site::kJsonCreate, file_.failure());
  if (const std::string no = conflict(); !no.empty()) {
    write_diagnostic(options_.prog_name, Severity::kWarning,
                     "no JSON file written: " + options_.file + " (" + shown_host_path(file_.published_path()) +
                         ") " + no);
    file_.discard();
    return;
  }
  claim_report_file(board_files_, file_, "JSON document");
  writing_ = true;
  HostDateTime now;
  if (int e = host().local_now(&now)) {
    fatal(dos_error(e), Site::kJsonClock, "the system clock: " + host().error_text(e));
  }
  std::string head = "{\n";
  head += "  \"generator\": " +
          Members().add("name", value(kGeneratorName)).add("version", value(kGeneratorVersion)).text() + ",\n";
  head += "  \"board\": " + json_text(options_.board) + ",\n";
  head += "  \"generated\": " + value(iso_date_time(now)) + ",\n";
  head += "  \"mode\": " + value(options_.all_time ? "all-time" : "since-last-run") + ",\n";
  head += "  \"count\": " + value(unsigned{options_.count}) + ",\n";
  // No newline follows the bracket: the first report or finish supplies what comes next, so a run
  // without reports gives "[]".
  head += "  \"reports\": [";
  write(head);
}

void JsonReport::report(const AreaResult& result, bool is_global) {
  if (!writing_) return;
  // The period ends on the day the report's title names: today's date.
  HostDate today;
  std::string why;
  // The date is read anew for each report, so a run that passes midnight can give its reports
  // different "to" days.
  if (DosError e = system_date(&today, &why)) fatal(e, Site::kJsonDate, "the system clock: " + why);
  const std::string from =
      result.has_since ? value(iso_date(result.since.year, result.since.month, result.since.day)) : kNull;
  const Totals& t = result.totals;

  // The comma goes ahead of every report but the first, since no report knows whether another will
  // follow.
  std::string out = any_report_ ? ",\n" : "\n";
  any_report_ = true;
  out += "    {\n";
  out += "      \"name\": " + json_text(result.name) + ",\n";
  out += "      \"description\": " + (is_global ? kNull : json_text(result.description)) + ",\n";
  out += "      \"area_dir\": " + (is_global ? kNull : json_string(result.dir_dos_path)) + ",\n";
  out += "      \"period\": " +
         Members().add("from", from).add("to", value(iso_date(today.year, today.month, today.day))).text() + ",\n";
  out += "      \"totals\": " +
         Members().add("files", value(t.files)).add("downloads", value(t.downloads)).add("bytes", value(t.bytes)).text() +
         ",\n";
  out += "      \"entries\": [";
  const unsigned num = result.table.num;
  // Ranks count from 1 and the table from 0; the kEntryMax bound holds even if num were larger.
  for (unsigned i = 1; i <= num && i <= kEntryMax; ++i) {
    out += i == 1 ? "\n        " : ",\n        ";
    out += entry_json(result.table.names[i - 1], i);
  }
  out += num > 0 ? "\n      ]\n    }" : "]\n    }";
  write(out);
}

void JsonReport::finish() {
  if (!writing_) return;
  // A document the run has since found to be one of the board's own files
  // (a .DIR or .DLS read after it was created) is not put in place.
  if (const std::string no = conflict(); !no.empty()) {
    std::string what =
        shown_host_path(file_.published_path()) + " " + no + "; it is not replaced";
    // The temporary is dropped before fatal ends the run by throwing, so the closing text below is
    // not reached.
    file_.discard();
    fatal(kDosAccessDenied, Site::kJsonFinish, what);
  }
  write(any_report_ ? "\n  ]\n}\n" : "]\n}\n");
  // The new document replaces the old one at the publisher's commit, not here.
  if (DosError e = publisher_.publish(file_)) fatal(e, Site::kJsonFinish, file_.failure());
}

}  // namespace zorvane
