/*
 * Pairs each site code with the words a reader sees and finds them by a linear search. The table
 * is constant data, so a lookup allocates nothing and changes no state. A new Site needs its own
 * row here, since the compiler does not notice a missing one and site_what then returns an empty
 * text.
 */
#include "base/sites.h"

namespace zorvane {

// A const object at namespace scope would be private to this source file; the extern declaration
// in the included header is what lets others link to it. Rows follow the numeric order of the
// codes, which the search does not depend on but a reader walking the table sees. kNone has no
// row.
const SiteInfo kSiteTable[] = {
    {Site::kOutOfMemory, "memory ran out"},
    {Site::kReportFileClose, "finishing and closing the report file (-f)"},
    {Site::kPrinterFinish, "form feed to the printer, closing the printer"},
    {Site::kScreenFinish, "last screen line (-cs)"},
    {Site::kNameListRead, "reading a name list file (-l=@)"},
    {Site::kNameListClose, "closing a name list file"},
    {Site::kConfigSize, "size of CONFIG.BBS"},
    {Site::kConfigRead, "reading CONFIG.BBS"},
    {Site::kConfigClose, "closing CONFIG.BBS"},
    {Site::kCommitCheck, "checking that each file and folder is still the one the run made or read, before any is put in place"},
    {Site::kCommitSync, "making the run's new files reach the disk before they are put in place"},
    {Site::kCommitPlace, "putting the run's files in place (renaming one, or writing one held in memory)"},
    {Site::kDirHeaderRead, "reading the header record of a .DIR file"},
    {Site::kDirEntryRead, "reading an entry record of a .DIR file"},
    {Site::kDirClose, "closing a .DIR file"},
    {Site::kDirEndTest, "end-of-file test of a .DIR file"},
    {Site::kDirOpen, "opening a .DIR file (too many open files, memory, an I/O error)"},
    {Site::kHistoryDate, "date of a .DLS history file"},
    {Site::kSuccessorCreate, "creating a .$$$ successor file"},
    {Site::kSuccessorWrite, "writing a .$$$ successor file"},
    {Site::kSuccessorFlush, "flushing a .$$$ successor file to disk"},
    {Site::kSuccessorClose, "closing a .$$$ successor file"},
    {Site::kHistoryRewind, "going back to the start of a .DLS file"},
    {Site::kHistoryRead, "reading a .DLS history file"},
    {Site::kHistoryClose, "closing a .DLS history file"},
    {Site::kHistoryReplace, "renaming a .$$$ file to .DLS"},
    {Site::kHistorySize, "size of a .DLS history file"},
    {Site::kHistoryLock, "locking the board for history mode (another process holds the lock, or no descriptor is left)"},
    {Site::kScreenWrite, "writing a line to the screen"},
    {Site::kFileWrite, "writing a line to the report file"},
    {Site::kPrinterWrite, "writing a line to the printer"},
    {Site::kReportCreate, "creating a per-report file (-e=)"},
    {Site::kReportFinish, "finishing and closing a per-report file"},
    {Site::kReportDate, "reading the system date for a report title"},
    {Site::kAnsiCreate, "creating an ANSI report file (--ansi=)"},
    {Site::kAnsiWrite, "writing a line to an ANSI report file"},
    {Site::kAnsiFinish, "finishing and closing an ANSI report file"},
    {Site::kHtmlCreate, "creating the web page (--html=)"},
    {Site::kHtmlClock, "reading the local date and time for the web page"},
    {Site::kHtmlWrite, "writing to the web page"},
    {Site::kHtmlFinish, "finishing and closing the web page"},
    {Site::kDefOpen, "opening a FILE*.DEF definition file"},
    {Site::kDefRead, "reading a FILE*.DEF definition file"},
    {Site::kDefClose, "closing a FILE*.DEF definition file"},
    {Site::kJsonCreate, "creating the JSON document (--json=)"},
    {Site::kJsonClock, "reading the local date and time for the JSON document"},
    {Site::kJsonWrite, "writing to the JSON document"},
    {Site::kJsonDate, "reading the system date for a report's period in the JSON document"},
    {Site::kJsonFinish, "finishing and closing the JSON document"},
};
// Counted here because the header declares the array without a bound, so sizeof on it does not
// compile elsewhere. Adding or removing a row updates the count by itself.
const int kSiteCount = static_cast<int>(sizeof kSiteTable / sizeof kSiteTable[0]);

// Returns a string literal, which lives as long as the program: the caller must not free it and
// may keep the pointer.
const char* site_what(Site site) {
  for (const SiteInfo& s : kSiteTable) {
    // The first match wins, so a second row for the same site would never be reached. kConfigRead,
    // for example, passes seven rows and stops at the eighth.
    if (s.site == site) return s.what;
  }
  // Reached for kNone and for a value cast to Site that has no row; the result is never null, so
  // it can be printed directly.
  return "";
}

}  // namespace zorvane
