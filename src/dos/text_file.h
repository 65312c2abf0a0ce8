// Reading DOS text files line by line: a line ends at a carriage return (a
// line feed right after it belongs to the line end) or at a line feed on its
// own, so files written on Linux work too; a Ctrl-Z ends the file; only the
// first 255 characters of a line count, the rest of it is skipped.
#ifndef ZORVANE_DOS_TEXT_FILE_H_
#define ZORVANE_DOS_TEXT_FILE_H_

#include <functional>
#include <string>

#include "base/dos_error.h"
#include "base/sites.h"
#include "dos/dos_file.h"

namespace zorvane {

// True at the physical end of the file or at a Ctrl-Z.
DosError text_eof(DosFile& f, bool* eof);
// Reads one line (without its end). At the end of the file, gives "".
DosError text_read_line(DosFile& f, std::string* line);
// Hands each line of the file to `line`, to its end; a failure reading it
// is fatal at `site`.
void for_each_line(DosFile& f, Site site, const std::function<void(const std::string&)>& line);

}  // namespace zorvane

#endif  // ZORVANE_DOS_TEXT_FILE_H_
