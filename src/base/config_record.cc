#include "base/config_record.h"

#include <cstring>

#include "base/bytes.h"

namespace zorvane {
namespace {

template <size_t N>
std::array<uint8_t, N> get_bytes(const uint8_t* p) {
  std::array<uint8_t, N> a{};
  for (size_t i = 0; i < N; ++i) a[i] = p[i];
  return a;
}

template <size_t N>
std::array<bool, N> get_bools(const uint8_t* p) {
  std::array<bool, N> a{};
  for (size_t i = 0; i < N; ++i) a[i] = p[i] != 0;
  return a;
}

template <size_t N>
std::array<EXPROTO, N> get_exprotos(const uint8_t* p) {
  namespace o = exproto_offset;
  std::array<EXPROTO, N> a{};
  for (size_t i = 0; i < N; ++i, p += o::END) {
    a[i].NAME = get_text<20>(p + o::NAME);
    a[i].XMIT = get_text<40>(p + o::XMIT);
    a[i].RECX = get_text<40>(p + o::RECX);
  }
  return a;
}

template <size_t N>
std::array<AUTODOR, N> get_autodoors(const uint8_t* p) {
  namespace o = autodor_offset;
  std::array<AUTODOR, N> a{};
  for (size_t i = 0; i < N; ++i, p += o::END) {
    a[i].COMMAND = get_text<40>(p + o::COMMAND);
    a[i].DIRECTORY = get_text<40>(p + o::DIRECTORY);
    a[i].COMM = p[o::COMM];
    a[i].ABORT = p[o::ABORT];
    a[i].WP = p[o::WP];
  }
  return a;
}

}  // namespace

CONFIG_TYPE decode_config(const uint8_t* bytes, size_t size) {
  namespace o = config_offset;
  // A short record reads as if padded with zeros.
  std::array<uint8_t, CONFIG_SIZE> buf{};
  if (size > CONFIG_SIZE) size = CONFIG_SIZE;
  if (size > 0) std::memcpy(buf.data(), bytes, size);
  const uint8_t* p = buf.data();
  CONFIG_TYPE r;
  r.SYSNAME = get_text<30>(p + o::SYSNAME);
  r.EXTRA1 = int3_from_u24(get_u24(p + o::EXTRA1));
  r.COMPORT = p[o::COMPORT];
  r.BSUPPORT = p[o::BSUPPORT];
  r.BOOL = p[o::BOOL] != 0;
  r.EXTRA2 = get_u16(p + o::EXTRA2);
  r.PROGPATH = get_text<40>(p + o::PROGPATH);
  r.TEXTPATH = get_text<40>(p + o::TEXTPATH);
  r.CURRUSER = get_u16(p + o::CURRUSER);
  r.CURRBOARD = p[o::CURRBOARD];
  r.LOGTIME = get_time(p + o::LOGTIME);
  r.REMOTE = p[o::REMOTE];
  r.BAUDRATE = p[o::BAUDRATE];
  r.ANSI = p[o::ANSI];
  r.NEWLOGON = p[o::NEWLOGON];
  r.NODE = get_u16(p + o::NODE);
  r.MAXNODE = get_u16(p + o::MAXNODE);
  r.ACTSPEC = get_text<40>(p + o::ACTSPEC);
  r.SYSOPNEXT = p[o::SYSOPNEXT] != 0;
  r.EXTRA5 = get_text<28>(p + o::EXTRA5);
  r.DEFACCESS = p[o::DEFACCESS];
  r.DEFTIMELIMIT = p[o::DEFTIMELIMIT];
  r.RSACTIVE = p[o::RSACTIVE];
  r.VALACCESS = p[o::VALACCESS];
  r.VALTIMELIMIT = p[o::VALTIMELIMIT];
  r.DEFFILE = p[o::DEFFILE];
  r.VALFILE = p[o::VALFILE];
  r.CURRDIR = get_u16(p + o::CURRDIR);
  r.SYSAVAIL = p[o::SYSAVAIL] != 0;
  r.LOGFILE = get_text<40>(p + o::LOGFILE);
  r.PAGED = p[o::PAGED] != 0;
  r.TIMELIMIT = p[o::TIMELIMIT];
  r.COLOR = p[o::COLOR];
  r.NORMBACK = p[o::NORMBACK];
  r.INVTEXT = p[o::INVTEXT];
  r.INVBACK = p[o::INVBACK];
  r.SUPERUSER = p[o::SUPERUSER];
  r.BUFFACTOR = get_u16(p + o::BUFFACTOR);
  r.DIRECTVID = p[o::DIRECTVID] != 0;
  r.MAXMAILIN = get_u16(p + o::MAXMAILIN);
  r.MAXBULLLEN = get_u16(p + o::MAXBULLLEN);
  r.LASTON = get_date(p + o::LASTON);
  r.COMMAND = get_text<80>(p + o::COMMAND);
  r.COMMTYPE = p[o::COMMTYPE];
  r.COMMDIR = get_text<80>(p + o::COMMDIR);
  r.WP = p[o::WP] != 0;
  r.NEWPOST = p[o::NEWPOST] != 0;
  r.PARTREG = p[o::PARTREG] != 0;
  r.INITSTR = get_text<40>(p + o::INITSTR);
  r.LOCALSTR = get_text<40>(p + o::LOCALSTR);
  r.DATAPATH = get_text<40>(p + o::DATAPATH);
  r.ABORT = p[o::ABORT];
  r.DEFAULTPW = get_text<40>(p + o::DEFAULTPW);
  r.XRATIO = p[o::XRATIO];
  r.ACTIVLOG = p[o::ACTIVLOG] != 0;
  r.PRESSHARD = p[o::PRESSHARD];
  r.MODEMMSG = p[o::MODEMMSG];
  r.COLORCHART = get_bytes<10>(p + o::COLORCHART);
  r.INDOORS = p[o::INDOORS] != 0;
  r.SUBTEXT = get_bools<24>(p + o::SUBTEXT);
  r.MAXBULLS = get_u16(p + o::MAXBULLS);
  r.MINACCESS = p[o::MINACCESS];
  r.DIRTEXT = get_text<31>(p + o::DIRTEXT);
  r.INCPATH = get_text<40>(p + o::INCPATH);
  r.SYSFILE = get_text<40>(p + o::SYSFILE);
  r.MAILPATH = get_text<40>(p + o::MAILPATH);
  r.XFERLOG = p[o::XFERLOG] != 0;
  r.LASTDEF = p[o::LASTDEF];
  r.LASTDIR = p[o::LASTDIR];
  r.NOQUOTES = p[o::NOQUOTES] != 0;
  r.INITHELP = p[o::INITHELP];
  r.DEFMASK = get_bytes<4>(p + o::DEFMASK);
  r.VALMASK = get_bytes<4>(p + o::VALMASK);
  r.RELOG = p[o::RELOG] != 0;
  r.LASTEVENT = get_u16(p + o::LASTEVENT);
  r.LASTDAY = p[o::LASTDAY];
  r.EVENTSOON = p[o::EVENTSOON] != 0;
  r.IDLETIME = p[o::IDLETIME];
  r.LASTACTIVE = p[o::LASTACTIVE] != 0;
  r.HOST = p[o::HOST] != 0;
  r.DISABLEKEYS = p[o::DISABLEKEYS] != 0;
  r.DOORFLAG = p[o::DOORFLAG];
  r.KEYFLAG = p[o::KEYFLAG] != 0;
  r.COMPORTS = get_u16(p + o::COMPORTS);
  r.COMIRQ = get_u16(p + o::COMIRQ);
  r.DATEFORMAT = p[o::DATEFORMAT];
  r.TIMEFORMAT = p[o::TIMEFORMAT];
  r.PAYBACK = p[o::PAYBACK];
  r.FLOWCNTRL = p[o::FLOWCNTRL] != 0;
  r.LOCKEDBAUD = p[o::LOCKEDBAUD];
  r.ARQDETECT = p[o::ARQDETECT] != 0;
  r.HARDBREAK = p[o::HARDBREAK] != 0;
  r.ROMCOPY = p[o::ROMCOPY] != 0;
  r.USERPRIV = p[o::USERPRIV] != 0;
  r.EXTRA = get_text<7>(p + o::EXTRA);
  r.VERSION = get_u16(p + o::VERSION);
  r.EX = get_exprotos<5>(p + o::EX);
  r.CHATPATH = get_text<40>(p + o::CHATPATH);
  r.AUTODOORS = get_autodoors<3>(p + o::AUTODOORS);
  r.FNAME = get_text<55>(p + o::FNAME);
  r.FDESC = get_text<40>(p + o::FDESC);
  r.FDISC = p[o::FDISC];
  r.FTIME = get_time(p + o::FTIME);
  r.FSIZE = get_u16(p + o::FSIZE);
  r.FPS = get_u16(p + o::FPS);
  r.FROMCOPY = p[o::FROMCOPY] != 0;
  r.FILELOGSPEC = get_text<40>(p + o::FILELOGSPEC);
  r.EX2 = get_exprotos<4>(p + o::EX2);
  r.FBATCH = p[o::FBATCH] != 0;
  r.MAINLEVELS = get_bytes<30>(p + o::MAINLEVELS);
  r.FILELEVELS = get_bytes<30>(p + o::FILELEVELS);
  r.LASTDOOR = get_text<40>(p + o::LASTDOOR);
  r.EXTRA_1 = get_text<71>(p + o::EXTRA_1);
  r.ALT_PROG_PATH = get_text<40>(p + o::ALT_PROG_PATH);
  return r;
}

}  // namespace zorvane
