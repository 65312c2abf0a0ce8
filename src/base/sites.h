// The location codes of the fatal error line: one fixed code per checked
// operation, so that "Runtime error 101 at 0301:0002." tells which operation
// failed. The high word names the unit, the low word the operation. This is
// the one list of them; the manual page copies it.
#ifndef ZORVANE_BASE_SITES_H_
#define ZORVANE_BASE_SITES_H_

#include <cstdint>

namespace zorvane {

enum class Site : uint32_t {
  kNone = 0,
  kOutOfMemory = 0x0000'0001,        // any allocation

  // Run sequence
  kReportFileClose = 0x0101'0001,    // closing the single report file (and its last line)
  kPrinterFinish = 0x0101'0002,      // form feed to the printer, closing it
  kScreenFinish = 0x0101'0003,       // last screen line ("\NO")

  // Command-line options: the name list file
  kNameListRead = 0x0102'0001,
  kNameListClose = 0x0102'0002,

  // Configuration record
  kConfigSize = 0x0103'0001,
  kConfigRead = 0x0103'0002,
  kConfigClose = 0x0103'0003,

  // Putting the run's files in place at its end
  kCommitCheck = 0x0104'0001,        // a file or folder is no longer the one the run made or read
  kCommitSync = 0x0104'0002,         // the files reaching the disk before they are put in place
  kCommitPlace = 0x0104'0003,        // a rename, or writing a file held in memory

  // Area scan: directory file
  kDirHeaderRead = 0x0202'0001,
  kDirEntryRead = 0x0202'0002,
  kDirClose = 0x0202'0003,
  kDirEndTest = 0x0202'0004,         // end-of-file test of the directory file
  kDirOpen = 0x0202'0005,            // opening the directory file (a system failure, not a missing file)
  // Area scan: history and successor files
  kHistoryDate = 0x0202'0010,        // modification date of the history file
  kSuccessorCreate = 0x0202'0011,
  kSuccessorWrite = 0x0202'0012,
  kSuccessorFlush = 0x0202'0013,     // flushing the successor to disk
  kSuccessorClose = 0x0202'0014,
  kHistoryRewind = 0x0202'0015,
  kHistoryRead = 0x0202'0016,
  kHistoryClose = 0x0202'0017,
  kHistoryReplace = 0x0202'0018,     // renaming the successor over the history file
  kHistorySize = 0x0202'0019,        // size of the history file (sizes its index)
  kHistoryLock = 0x0202'001A,        // the board's lock, held by another process past the wait

  // Output routing
  kScreenWrite = 0x0301'0001,
  kFileWrite = 0x0301'0002,
  kPrinterWrite = 0x0301'0003,

  // Report layout: per-report files
  kReportCreate = 0x0302'0001,
  kReportFinish = 0x0302'0002,       // last line and close of a per-report file
  kReportDate = 0x0302'0003,         // today's date for a report title

  // ANSI report files (--ansi=)
  kAnsiCreate = 0x0303'0001,
  kAnsiWrite = 0x0303'0002,
  kAnsiFinish = 0x0303'0003,         // last sequence and close of an ANSI report file

  // The web page (--html=)
  kHtmlCreate = 0x0304'0001,
  kHtmlClock = 0x0304'0002,          // the local date and time of the run, for the page's footer
  kHtmlWrite = 0x0304'0003,
  kHtmlFinish = 0x0304'0004,         // the page's end and its close

  // Area discovery: definition files
  kDefOpen = 0x0401'0001,
  kDefRead = 0x0401'0002,
  kDefClose = 0x0401'0003,
  // Directory listing

  // JSON document (--json=)
  kJsonCreate = 0x0501'0001,
  kJsonClock = 0x0501'0002,          // the local date and time the document was made
  kJsonWrite = 0x0501'0003,
  kJsonDate = 0x0501'0004,           // today's date for a report's period
  kJsonFinish = 0x0501'0005,         // last line and close of the JSON document
};

struct SiteInfo {
  Site site;
  const char* what;
};

// Every site with a short description, in code order.
extern const SiteInfo kSiteTable[];
extern const int kSiteCount;
// The description of a site ("" for kNone).
const char* site_what(Site site);

}  // namespace zorvane

#endif  // ZORVANE_BASE_SITES_H_
