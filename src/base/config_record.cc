/*
 * Turns the raw bytes of CONFIG.BBS into a ConfigRecord. decode_config first copies the input into
 * a zeroed buffer of the full record size, then reads each field from that buffer at its offset,
 * so no read depends on how many bytes came in. Scalars, dates and texts go through the getters of
 * base/bytes.h, while the small templates here repeat such reads over an array of bytes, flags or
 * sub-records. No error is reported: a damaged or short input still gives a record.
 */
#include "base/config_record.h"

#include <cstring>

#include "base/bytes.h"

namespace zorvane {
namespace {

// The count n has to equal the array's size in ConfigRecord, or the assignment in decode_config
// does not compile.
template <size_t n>
std::array<uint8_t, n> get_bytes(const uint8_t* p) {
  std::array<uint8_t, n> a{};
  for (size_t i = 0; i < n; ++i) a[i] = p[i];
  return a;
}

// One byte per flag, and any nonzero value counts as true, so 1 and 255 read alike. Testing each
// byte, rather than copying it into a bool, keeps odd byte values from making an invalid bool.
template <size_t n>
std::array<bool, n> get_bools(const uint8_t* p) {
  std::array<bool, n> a{};
  for (size_t i = 0; i < n; ++i) a[i] = p[i] != 0;
  return a;
}

// p moves on by o::kEnd, 103 bytes, after each element, so in the array at 848 the element with
// index 2 starts at 848 + 2 * 103 = 1054. The offsets used inside are relative to the element, not
// to the record.
template <size_t n>
std::array<ExProto, n> get_exprotos(const uint8_t* p) {
  namespace o = exproto_offset;
  std::array<ExProto, n> a{};
  for (size_t i = 0; i < n; ++i, p += o::kEnd) {
    a[i].name = get_text<20>(p + o::kName);
    a[i].xmit = get_text<40>(p + o::kXmit);
    a[i].recx = get_text<40>(p + o::kRecx);
  }
  return a;
}

// The same walk in steps of 85 bytes: from 1404 the elements start at 1404, 1489 and 1574. comm,
// abort and wp stay raw bytes here, unlike the record's own wp, which becomes a bool.
template <size_t n>
std::array<AutoDoor, n> get_autodoors(const uint8_t* p) {
  namespace o = autodor_offset;
  std::array<AutoDoor, n> a{};
  for (size_t i = 0; i < n; ++i, p += o::kEnd) {
    a[i].command = get_text<40>(p + o::kCommand);
    a[i].directory = get_text<40>(p + o::kDirectory);
    a[i].comm = p[o::kComm];
    a[i].abort = p[o::kAbort];
    a[i].wp = p[o::kWp];
  }
  return a;
}

}  // namespace

ConfigRecord decode_config(const uint8_t* bytes, size_t size) {
  namespace o = config_offset;
  // A short record reads as if padded with zeros.
  std::array<uint8_t, kConfigRecordSize> buf{};
  // Cutting the size before the copy keeps memcpy inside buf when the input is longer than the
  // record.
  if (size > kConfigRecordSize) size = kConfigRecordSize;
  // Skipped for size 0, since memcpy must not get a null pointer even for no bytes. A cut may fall
  // inside a text: of 100 bytes, textpath at 80 has 19 characters, and a length byte of 25 still
  // takes 25, the last six being zeros.
  if (size > 0) std::memcpy(buf.data(), bytes, size);
  const uint8_t* p = buf.data();
  ConfigRecord r;
  r.sysname = get_text<30>(p + o::kSysname);
  // Bytes A0 86 01 give 0x0186A0, which is 100000, held as low 34464 and high 1.
  r.extra1 = int3_from_u24(get_u24(p + o::kExtra1));
  r.comport = p[o::kComport];
  r.bsupport = p[o::kBsupport];
  r.bool_field = p[o::kBool] != 0;
  r.extra2 = get_u16(p + o::kExtra2);
  r.progpath = get_text<40>(p + o::kProgpath);
  r.textpath = get_text<40>(p + o::kTextpath);
  r.curruser = get_u16(p + o::kCurruser);
  r.currboard = p[o::kCurrboard];
  r.logtime = get_time(p + o::kLogtime);
  r.remote = p[o::kRemote];
  r.baudrate = p[o::kBaudrate];
  r.ansi = p[o::kAnsi];
  r.newlogon = p[o::kNewlogon];
  r.node = get_u16(p + o::kNode);
  r.maxnode = get_u16(p + o::kMaxnode);
  r.actspec = get_text<40>(p + o::kActspec);
  r.sysopnext = p[o::kSysopnext] != 0;
  r.extra5 = get_text<28>(p + o::kExtra5);
  r.defaccess = p[o::kDefaccess];
  r.deftimelimit = p[o::kDeftimelimit];
  r.rsactive = p[o::kRsactive];
  r.valaccess = p[o::kValaccess];
  r.valtimelimit = p[o::kValtimelimit];
  r.deffile = p[o::kDeffile];
  r.valfile = p[o::kValfile];
  r.currdir = get_u16(p + o::kCurrdir);
  r.sysavail = p[o::kSysavail] != 0;
  r.logfile = get_text<40>(p + o::kLogfile);
  r.paged = p[o::kPaged] != 0;
  r.timelimit = p[o::kTimelimit];
  r.color = p[o::kColor];
  r.normback = p[o::kNormback];
  r.invtext = p[o::kInvtext];
  r.invback = p[o::kInvback];
  r.superuser = p[o::kSuperuser];
  r.buffactor = get_u16(p + o::kBuffactor);
  r.directvid = p[o::kDirectvid] != 0;
  r.maxmailin = get_u16(p + o::kMaxmailin);
  r.maxbulllen = get_u16(p + o::kMaxbulllen);
  r.laston = get_date(p + o::kLaston);
  r.command = get_text<80>(p + o::kCommand);
  r.commtype = p[o::kCommtype];
  r.commdir = get_text<80>(p + o::kCommdir);
  r.wp = p[o::kWp] != 0;
  r.newpost = p[o::kNewpost] != 0;
  r.partreg = p[o::kPartreg] != 0;
  r.initstr = get_text<40>(p + o::kInitstr);
  r.localstr = get_text<40>(p + o::kLocalstr);
  r.datapath = get_text<40>(p + o::kDatapath);
  r.abort = p[o::kAbort];
  r.defaultpw = get_text<40>(p + o::kDefaultpw);
  r.xratio = p[o::kXratio];
  r.activlog = p[o::kActivlog] != 0;
  r.presshard = p[o::kPresshard];
  r.modemmsg = p[o::kModemmsg];
  r.colorchart = get_bytes<10>(p + o::kColorchart);
  r.indoors = p[o::kIndoors] != 0;
  r.subtext = get_bools<24>(p + o::kSubtext);
  r.maxbulls = get_u16(p + o::kMaxbulls);
  r.minaccess = p[o::kMinaccess];
  r.dirtext = get_text<31>(p + o::kDirtext);
  r.incpath = get_text<40>(p + o::kIncpath);
  r.sysfile = get_text<40>(p + o::kSysfile);
  r.mailpath = get_text<40>(p + o::kMailpath);
  r.xferlog = p[o::kXferlog] != 0;
  r.lastdef = p[o::kLastdef];
  r.lastdir = p[o::kLastdir];
  r.noquotes = p[o::kNoquotes] != 0;
  r.inithelp = p[o::kInithelp];
  r.defmask = get_bytes<4>(p + o::kDefmask);
  r.valmask = get_bytes<4>(p + o::kValmask);
  r.relog = p[o::kRelog] != 0;
  r.lastevent = get_u16(p + o::kLastevent);
  r.lastday = p[o::kLastday];
  r.eventsoon = p[o::kEventsoon] != 0;
  r.idletime = p[o::kIdletime];
  r.lastactive = p[o::kLastactive] != 0;
  r.host = p[o::kHost] != 0;
  r.disablekeys = p[o::kDisablekeys] != 0;
  r.doorflag = p[o::kDoorflag];
  r.keyflag = p[o::kKeyflag] != 0;
  r.comports = get_u16(p + o::kComports);
  r.comirq = get_u16(p + o::kComirq);
  r.dateformat = p[o::kDateformat];
  r.timeformat = p[o::kTimeformat];
  r.payback = p[o::kPayback];
  r.flowcntrl = p[o::kFlowcntrl] != 0;
  r.lockedbaud = p[o::kLockedbaud];
  r.arqdetect = p[o::kArqdetect] != 0;
  r.hardbreak = p[o::kHardbreak] != 0;
  r.romcopy = p[o::kRomcopy] != 0;
  r.userpriv = p[o::kUserpriv] != 0;
  r.extra = get_text<7>(p + o::kExtra);
  r.version = get_u16(p + o::kVersion);
  r.ex = get_exprotos<5>(p + o::kEx);
  r.chatpath = get_text<40>(p + o::kChatpath);
  r.autodoors = get_autodoors<3>(p + o::kAutodoors);
  r.fname = get_text<55>(p + o::kFname);
  r.fdesc = get_text<40>(p + o::kFdesc);
  r.fdisc = p[o::kFdisc];
  r.ftime = get_time(p + o::kFtime);
  r.fsize = get_u16(p + o::kFsize);
  r.fps = get_u16(p + o::kFps);
  r.fromcopy = p[o::kFromcopy] != 0;
  r.filelogspec = get_text<40>(p + o::kFilelogspec);
  r.ex2 = get_exprotos<4>(p + o::kEx2);
  r.fbatch = p[o::kFbatch] != 0;
  r.mainlevels = get_bytes<30>(p + o::kMainlevels);
  r.filelevels = get_bytes<30>(p + o::kFilelevels);
  r.lastdoor = get_text<40>(p + o::kLastdoor);
  // Read at kExtra1Tail, 2319; kExtra1, 31, belongs to the three-byte extra1.
  r.extra_1 = get_text<71>(p + o::kExtra1Tail);
  r.alt_prog_path = get_text<40>(p + o::kAltProgPath);
  return r;
}

}  // namespace zorvane
