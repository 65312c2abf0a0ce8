// The drives of a DOSBox configuration file: the folders its [autoexec]
// section mounts, worked out as DOSBox 0.74 runs those lines, so that a
// board inside DOSBox needs no ZORVANE_DRIVE_ variable of its own.
//
// What DOSBox does, and so this reader: a line is trimmed of blanks, tabs
// and CR; lines starting with "#" or "%" are comments; "[name]" starts a
// section only when DOSBox knows the name (a header it does not know leaves
// the section as it was). In [autoexec], "mount L PATH [options]" mounts the
// folder PATH (case ignored in the command and the letter; "@", ".com" and a
// "Z:\" before the command allowed; words split at blanks, a word starting
// with a quote runs to the next quote; "-t dir", "-t floppy" and "-t cdrom"
// are folders, another type mounts nothing; "-freesize N", "-size S" and
// "-label X" are taken out). A "~" or "~/" at the start of PATH is $HOME. A
// letter already mounted stays as it is: the first mount wins until
// "mount -u L" (or "imgmount -u L") frees it. PATH must be a folder, or
// nothing is mounted. A relative PATH is relative to the directory DOSBox
// is started in; this reader takes it relative to the configuration file's
// folder. "imgmount L IMAGE" mounts a disk image, which the host cannot
// reach: a warning, and the letter counts as taken. Everything else is
// passed over.
#ifndef ZORVANE_DRIVER_DOSBOX_CONF_H_
#define ZORVANE_DRIVER_DOSBOX_CONF_H_

#include <string>
#include <vector>

#include "dos/path_resolver.h"

namespace zorvane {

// Reads the configuration at host path `path` (a leading "~/" is $HOME) and
// sets the folder of each drive it mounts in *drives; each line DOSBox
// would refuse or that cannot be mapped adds a warning, naming the file and
// the line. False, with the reason in *why, when the file cannot be read
// (missing, unreadable, a directory, over 1 MiB); *drives is then unchanged.
bool read_dosbox_conf(const std::string& path, DriveTable* drives,
                      std::vector<std::string>* warnings, std::string* why);

}  // namespace zorvane

#endif  // ZORVANE_DRIVER_DOSBOX_CONF_H_
