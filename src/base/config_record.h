// The board's configuration record CONFIG.BBS: 2432 bytes, read once per run
// for the board's name and its system directories. Never written; the fields
// this system does not use are carried as read.
#ifndef ZORVANE_BASE_CONFIG_RECORD_H_
#define ZORVANE_BASE_CONFIG_RECORD_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/counters.h"
#include "base/records.h"

namespace zorvane {

inline constexpr size_t CONFIG_SIZE = 2432;
inline constexpr const char* K_CONFIG_NAME = "CONFIG.BBS";

// An external transfer protocol: 103 bytes.
struct EXPROTO {
  FixedText<20> NAME;
  FixedText<40> XMIT;
  FixedText<40> RECX;
};
namespace exproto_offset {
inline constexpr size_t NAME = 0;
inline constexpr size_t XMIT = 21;
inline constexpr size_t RECX = 62;
inline constexpr size_t END = 103;
}  // namespace exproto_offset

// A door program run automatically: 85 bytes.
struct AUTODOR {
  FixedText<40> COMMAND;
  FixedText<40> DIRECTORY;
  uint8_t COMM = 0;
  uint8_t ABORT = 0;
  uint8_t WP = 0;
};
namespace autodor_offset {
inline constexpr size_t COMMAND = 0;
inline constexpr size_t DIRECTORY = 41;
inline constexpr size_t COMM = 82;
inline constexpr size_t ABORT = 83;
inline constexpr size_t WP = 84;
inline constexpr size_t END = 85;
}  // namespace autodor_offset

// Byte offsets of the record's fields, in file order.
namespace config_offset {
inline constexpr size_t SYSNAME = 0;
inline constexpr size_t EXTRA1 = 31;
inline constexpr size_t COMPORT = 34;
inline constexpr size_t BSUPPORT = 35;
inline constexpr size_t BOOL = 36;
inline constexpr size_t EXTRA2 = 37;
inline constexpr size_t PROGPATH = 39;
inline constexpr size_t TEXTPATH = 80;
inline constexpr size_t CURRUSER = 121;
inline constexpr size_t CURRBOARD = 123;
inline constexpr size_t LOGTIME = 124;
inline constexpr size_t REMOTE = 126;
inline constexpr size_t BAUDRATE = 127;
inline constexpr size_t ANSI = 128;
inline constexpr size_t NEWLOGON = 129;
inline constexpr size_t NODE = 130;
inline constexpr size_t MAXNODE = 132;
inline constexpr size_t ACTSPEC = 134;
inline constexpr size_t SYSOPNEXT = 175;
inline constexpr size_t EXTRA5 = 176;
inline constexpr size_t DEFACCESS = 205;
inline constexpr size_t DEFTIMELIMIT = 206;
inline constexpr size_t RSACTIVE = 207;
inline constexpr size_t VALACCESS = 208;
inline constexpr size_t VALTIMELIMIT = 209;
inline constexpr size_t DEFFILE = 210;
inline constexpr size_t VALFILE = 211;
inline constexpr size_t CURRDIR = 212;
inline constexpr size_t SYSAVAIL = 214;
inline constexpr size_t LOGFILE = 215;
inline constexpr size_t PAGED = 256;
inline constexpr size_t TIMELIMIT = 257;
inline constexpr size_t COLOR = 258;
inline constexpr size_t NORMBACK = 259;
inline constexpr size_t INVTEXT = 260;
inline constexpr size_t INVBACK = 261;
inline constexpr size_t SUPERUSER = 262;
inline constexpr size_t BUFFACTOR = 263;
inline constexpr size_t DIRECTVID = 265;
inline constexpr size_t MAXMAILIN = 266;
inline constexpr size_t MAXBULLLEN = 268;
inline constexpr size_t LASTON = 270;
inline constexpr size_t COMMAND = 273;
inline constexpr size_t COMMTYPE = 354;
inline constexpr size_t COMMDIR = 355;
inline constexpr size_t WP = 436;
inline constexpr size_t NEWPOST = 437;
inline constexpr size_t PARTREG = 438;
inline constexpr size_t INITSTR = 439;
inline constexpr size_t LOCALSTR = 480;
inline constexpr size_t DATAPATH = 521;
inline constexpr size_t ABORT = 562;
inline constexpr size_t DEFAULTPW = 563;
inline constexpr size_t XRATIO = 604;
inline constexpr size_t ACTIVLOG = 605;
inline constexpr size_t PRESSHARD = 606;
inline constexpr size_t MODEMMSG = 607;
inline constexpr size_t COLORCHART = 608;
inline constexpr size_t INDOORS = 618;
inline constexpr size_t SUBTEXT = 619;
inline constexpr size_t MAXBULLS = 643;
inline constexpr size_t MINACCESS = 645;
inline constexpr size_t DIRTEXT = 646;
inline constexpr size_t INCPATH = 678;
inline constexpr size_t SYSFILE = 719;
inline constexpr size_t MAILPATH = 760;
inline constexpr size_t XFERLOG = 801;
inline constexpr size_t LASTDEF = 802;
inline constexpr size_t LASTDIR = 803;
inline constexpr size_t NOQUOTES = 804;
inline constexpr size_t INITHELP = 805;
inline constexpr size_t DEFMASK = 806;
inline constexpr size_t VALMASK = 810;
inline constexpr size_t RELOG = 814;
inline constexpr size_t LASTEVENT = 815;
inline constexpr size_t LASTDAY = 817;
inline constexpr size_t EVENTSOON = 818;
inline constexpr size_t IDLETIME = 819;
inline constexpr size_t LASTACTIVE = 820;
inline constexpr size_t HOST = 821;
inline constexpr size_t DISABLEKEYS = 822;
inline constexpr size_t DOORFLAG = 823;
inline constexpr size_t KEYFLAG = 824;
inline constexpr size_t COMPORTS = 825;
inline constexpr size_t COMIRQ = 827;
inline constexpr size_t DATEFORMAT = 829;
inline constexpr size_t TIMEFORMAT = 830;
inline constexpr size_t PAYBACK = 831;
inline constexpr size_t FLOWCNTRL = 832;
inline constexpr size_t LOCKEDBAUD = 833;
inline constexpr size_t ARQDETECT = 834;
inline constexpr size_t HARDBREAK = 835;
inline constexpr size_t ROMCOPY = 836;
inline constexpr size_t USERPRIV = 837;
inline constexpr size_t EXTRA = 838;
inline constexpr size_t VERSION = 846;
inline constexpr size_t EX = 848;
inline constexpr size_t CHATPATH = 1363;
inline constexpr size_t AUTODOORS = 1404;
inline constexpr size_t FNAME = 1659;
inline constexpr size_t FDESC = 1715;
inline constexpr size_t FDISC = 1756;
inline constexpr size_t FTIME = 1757;
inline constexpr size_t FSIZE = 1759;
inline constexpr size_t FPS = 1761;
inline constexpr size_t FROMCOPY = 1763;
inline constexpr size_t FILELOGSPEC = 1764;
inline constexpr size_t EX2 = 1805;
inline constexpr size_t FBATCH = 2217;
inline constexpr size_t MAINLEVELS = 2218;
inline constexpr size_t FILELEVELS = 2248;
inline constexpr size_t LASTDOOR = 2278;
inline constexpr size_t EXTRA_1 = 2319;
inline constexpr size_t ALT_PROG_PATH = 2391;
inline constexpr size_t END = 2432;
}  // namespace config_offset

// The sub-records fill their arrays exactly, and ALT_PROG_PATH, a text of
// capacity 40, ends the record.
static_assert(exproto_offset::RECX + 41 == exproto_offset::END);
static_assert(autodor_offset::WP + 1 == autodor_offset::END);
static_assert(config_offset::EX + 5 * exproto_offset::END == config_offset::CHATPATH);
static_assert(config_offset::AUTODOORS + 3 * autodor_offset::END == config_offset::FNAME);
static_assert(config_offset::EX2 + 4 * exproto_offset::END == config_offset::FBATCH);
static_assert(config_offset::ALT_PROG_PATH + 41 == config_offset::END);
static_assert(config_offset::END == CONFIG_SIZE);

struct CONFIG_TYPE {
  FixedText<30> SYSNAME;
  INT3 EXTRA1;
  uint8_t COMPORT = 0;
  uint8_t BSUPPORT = 0;
  bool BOOL = false;
  uint16_t EXTRA2 = 0;
  FixedText<40> PROGPATH;
  FixedText<40> TEXTPATH;
  uint16_t CURRUSER = 0;
  uint8_t CURRBOARD = 0;
  TIMEREC LOGTIME;
  uint8_t REMOTE = 0;
  uint8_t BAUDRATE = 0;
  uint8_t ANSI = 0;
  uint8_t NEWLOGON = 0;
  uint16_t NODE = 0;
  uint16_t MAXNODE = 0;
  FixedText<40> ACTSPEC;
  bool SYSOPNEXT = false;
  FixedText<28> EXTRA5;
  uint8_t DEFACCESS = 0;
  uint8_t DEFTIMELIMIT = 0;
  uint8_t RSACTIVE = 0;
  uint8_t VALACCESS = 0;
  uint8_t VALTIMELIMIT = 0;
  uint8_t DEFFILE = 0;
  uint8_t VALFILE = 0;
  uint16_t CURRDIR = 0;
  bool SYSAVAIL = false;
  FixedText<40> LOGFILE;
  bool PAGED = false;
  uint8_t TIMELIMIT = 0;
  uint8_t COLOR = 0;
  uint8_t NORMBACK = 0;
  uint8_t INVTEXT = 0;
  uint8_t INVBACK = 0;
  uint8_t SUPERUSER = 0;
  uint16_t BUFFACTOR = 0;
  bool DIRECTVID = false;
  uint16_t MAXMAILIN = 0;
  uint16_t MAXBULLLEN = 0;
  DATEREC LASTON;
  FixedText<80> COMMAND;
  uint8_t COMMTYPE = 0;
  FixedText<80> COMMDIR;
  bool WP = false;
  bool NEWPOST = false;
  bool PARTREG = false;
  FixedText<40> INITSTR;
  FixedText<40> LOCALSTR;
  FixedText<40> DATAPATH;
  uint8_t ABORT = 0;
  FixedText<40> DEFAULTPW;
  uint8_t XRATIO = 0;
  bool ACTIVLOG = false;
  uint8_t PRESSHARD = 0;
  uint8_t MODEMMSG = 0;
  std::array<uint8_t, 10> COLORCHART{};
  bool INDOORS = false;
  std::array<bool, 24> SUBTEXT{};
  uint16_t MAXBULLS = 0;
  uint8_t MINACCESS = 0;
  FixedText<31> DIRTEXT;
  FixedText<40> INCPATH;
  FixedText<40> SYSFILE;
  FixedText<40> MAILPATH;
  bool XFERLOG = false;
  uint8_t LASTDEF = 0;
  uint8_t LASTDIR = 0;
  bool NOQUOTES = false;
  uint8_t INITHELP = 0;
  std::array<uint8_t, 4> DEFMASK{};
  std::array<uint8_t, 4> VALMASK{};
  bool RELOG = false;
  uint16_t LASTEVENT = 0;
  uint8_t LASTDAY = 0;
  bool EVENTSOON = false;
  uint8_t IDLETIME = 0;
  bool LASTACTIVE = false;
  bool HOST = false;
  bool DISABLEKEYS = false;
  uint8_t DOORFLAG = 0;
  bool KEYFLAG = false;
  uint16_t COMPORTS = 0;
  uint16_t COMIRQ = 0;
  uint8_t DATEFORMAT = 0;
  uint8_t TIMEFORMAT = 0;
  uint8_t PAYBACK = 0;
  bool FLOWCNTRL = false;
  uint8_t LOCKEDBAUD = 0;
  bool ARQDETECT = false;
  bool HARDBREAK = false;
  bool ROMCOPY = false;
  bool USERPRIV = false;
  FixedText<7> EXTRA;
  uint16_t VERSION = 0;
  std::array<EXPROTO, 5> EX{};
  FixedText<40> CHATPATH;
  std::array<AUTODOR, 3> AUTODOORS{};
  FixedText<55> FNAME;
  FixedText<40> FDESC;
  uint8_t FDISC = 0;
  TIMEREC FTIME;
  uint16_t FSIZE = 0;
  uint16_t FPS = 0;
  bool FROMCOPY = false;
  FixedText<40> FILELOGSPEC;
  std::array<EXPROTO, 4> EX2{};
  bool FBATCH = false;
  std::array<uint8_t, 30> MAINLEVELS{};
  std::array<uint8_t, 30> FILELEVELS{};
  FixedText<40> LASTDOOR;
  FixedText<71> EXTRA_1;
  FixedText<40> ALT_PROG_PATH;
};

// Decodes a record from the first `size` bytes (the rest counts as zero;
// bytes after the 2432nd are ignored).
CONFIG_TYPE decode_config(const uint8_t* bytes, size_t size);

}  // namespace zorvane

#endif  // ZORVANE_BASE_CONFIG_RECORD_H_
