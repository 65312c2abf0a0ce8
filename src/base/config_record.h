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

// Size of the decode buffer and the cut-off for longer input. A static_assert below ties it to
// config_offset::kEnd, so the two have to change together.
inline constexpr size_t kConfigRecordSize = 2432;
inline constexpr const char* kConfigName = "CONFIG.BBS";

// An external transfer protocol: 103 bytes.
struct ExProto {
  // A FixedText<N> field takes N + 1 bytes in the file, the length byte included, so these three
  // take 21 + 41 + 41 = 103.
  FixedText<20> name;
  FixedText<40> xmit;
  FixedText<40> recx;
};
namespace exproto_offset {
// Offsets from the start of one element; where that element starts is the array's offset in
// config_offset plus a multiple of kEnd.
inline constexpr size_t kName = 0;
inline constexpr size_t kXmit = 21;
inline constexpr size_t kRecx = 62;
// Both the element's size and the step to the next one, so a wrong value would shift the elements
// after the first.
inline constexpr size_t kEnd = 103;
}  // namespace exproto_offset

// A door program run automatically: 85 bytes.
struct AutoDoor {
  FixedText<40> command;
  FixedText<40> directory;
  // Kept as raw byte values; the decoder does not turn these three into flags.
  uint8_t comm = 0;
  uint8_t abort = 0;
  uint8_t wp = 0;
};
namespace autodor_offset {
// kCommand, kAbort and kWp exist in config_offset too, with other values (kWp is 84 here and 436
// there), so the decoder picks its table through a local namespace alias.
inline constexpr size_t kCommand = 0;
inline constexpr size_t kDirectory = 41;
inline constexpr size_t kComm = 82;
inline constexpr size_t kAbort = 83;
inline constexpr size_t kWp = 84;
inline constexpr size_t kEnd = 85;
}  // namespace autodor_offset

// Byte offsets of the record's fields, in file order.
namespace config_offset {
// Each offset is the one before plus that field's size in the file: capacity + 1 for a text, 3 for
// an Int3 or DateRec, 2 for a uint16_t or TimeRec, 1 for a uint8_t or bool. Here the 31 bytes of
// sysname put the next field at 31. Resizing or inserting a field moves all that follow it.
inline constexpr size_t kSysname = 0;
inline constexpr size_t kExtra1 = 31;
inline constexpr size_t kComport = 34;
inline constexpr size_t kBsupport = 35;
inline constexpr size_t kBool = 36;
// An odd offset does no harm to a two-byte field, since get_u16 builds the value from single
// bytes.
inline constexpr size_t kExtra2 = 37;
inline constexpr size_t kProgpath = 39;
inline constexpr size_t kTextpath = 80;
inline constexpr size_t kCurruser = 121;
inline constexpr size_t kCurrboard = 123;
inline constexpr size_t kLogtime = 124;
inline constexpr size_t kRemote = 126;
inline constexpr size_t kBaudrate = 127;
inline constexpr size_t kAnsi = 128;
inline constexpr size_t kNewlogon = 129;
inline constexpr size_t kNode = 130;
inline constexpr size_t kMaxnode = 132;
inline constexpr size_t kActspec = 134;
inline constexpr size_t kSysopnext = 175;
inline constexpr size_t kExtra5 = 176;
inline constexpr size_t kDefaccess = 205;
inline constexpr size_t kDeftimelimit = 206;
inline constexpr size_t kRsactive = 207;
inline constexpr size_t kValaccess = 208;
inline constexpr size_t kValtimelimit = 209;
inline constexpr size_t kDeffile = 210;
inline constexpr size_t kValfile = 211;
inline constexpr size_t kCurrdir = 212;
inline constexpr size_t kSysavail = 214;
inline constexpr size_t kLogfile = 215;
inline constexpr size_t kPaged = 256;
inline constexpr size_t kTimelimit = 257;
inline constexpr size_t kColor = 258;
inline constexpr size_t kNormback = 259;
inline constexpr size_t kInvtext = 260;
inline constexpr size_t kInvback = 261;
inline constexpr size_t kSuperuser = 262;
inline constexpr size_t kBuffactor = 263;
inline constexpr size_t kDirectvid = 265;
inline constexpr size_t kMaxmailin = 266;
inline constexpr size_t kMaxbulllen = 268;
// Three bytes, read in order into a DateRec, which puts the next field at 273.
inline constexpr size_t kLaston = 270;
inline constexpr size_t kCommand = 273;
inline constexpr size_t kCommtype = 354;
inline constexpr size_t kCommdir = 355;
inline constexpr size_t kWp = 436;
inline constexpr size_t kNewpost = 437;
inline constexpr size_t kPartreg = 438;
inline constexpr size_t kInitstr = 439;
inline constexpr size_t kLocalstr = 480;
inline constexpr size_t kDatapath = 521;
inline constexpr size_t kAbort = 562;
inline constexpr size_t kDefaultpw = 563;
inline constexpr size_t kXratio = 604;
inline constexpr size_t kActivlog = 605;
inline constexpr size_t kPresshard = 606;
inline constexpr size_t kModemmsg = 607;
inline constexpr size_t kColorchart = 608;
inline constexpr size_t kIndoors = 618;
// 24 flags of one byte each, not a bit set: 619 + 24 = 643.
inline constexpr size_t kSubtext = 619;
inline constexpr size_t kMaxbulls = 643;
inline constexpr size_t kMinaccess = 645;
// Capacity 31 makes this 32 bytes, unlike the 41 of the texts after it: 646 + 32 = 678.
inline constexpr size_t kDirtext = 646;
inline constexpr size_t kIncpath = 678;
inline constexpr size_t kSysfile = 719;
inline constexpr size_t kMailpath = 760;
inline constexpr size_t kXferlog = 801;
inline constexpr size_t kLastdef = 802;
inline constexpr size_t kLastdir = 803;
inline constexpr size_t kNoquotes = 804;
inline constexpr size_t kInithelp = 805;
inline constexpr size_t kDefmask = 806;
inline constexpr size_t kValmask = 810;
inline constexpr size_t kRelog = 814;
inline constexpr size_t kLastevent = 815;
inline constexpr size_t kLastday = 817;
inline constexpr size_t kEventsoon = 818;
inline constexpr size_t kIdletime = 819;
inline constexpr size_t kLastactive = 820;
inline constexpr size_t kHost = 821;
inline constexpr size_t kDisablekeys = 822;
inline constexpr size_t kDoorflag = 823;
inline constexpr size_t kKeyflag = 824;
inline constexpr size_t kComports = 825;
inline constexpr size_t kComirq = 827;
inline constexpr size_t kDateformat = 829;
inline constexpr size_t kTimeformat = 830;
inline constexpr size_t kPayback = 831;
inline constexpr size_t kFlowcntrl = 832;
inline constexpr size_t kLockedbaud = 833;
inline constexpr size_t kArqdetect = 834;
inline constexpr size_t kHardbreak = 835;
inline constexpr size_t kRomcopy = 836;
inline constexpr size_t kUserpriv = 837;
inline constexpr size_t kExtra = 838;
inline constexpr size_t kVersion = 846;
// Five ExProto elements: 848 + 5 * 103 = 1363. Four more stand apart, at kEx2.
inline constexpr size_t kEx = 848;
inline constexpr size_t kChatpath = 1363;
// Three AutoDoor elements: 1404 + 3 * 85 = 1659.
inline constexpr size_t kAutodoors = 1404;
inline constexpr size_t kFname = 1659;
inline constexpr size_t kFdesc = 1715;
inline constexpr size_t kFdisc = 1756;
inline constexpr size_t kFtime = 1757;
inline constexpr size_t kFsize = 1759;
inline constexpr size_t kFps = 1761;
inline constexpr size_t kFromcopy = 1763;
inline constexpr size_t kFilelogspec = 1764;
// Four ExProto elements: 1805 + 4 * 103 = 2217.
inline constexpr size_t kEx2 = 1805;
inline constexpr size_t kFbatch = 2217;
inline constexpr size_t kMainlevels = 2218;
inline constexpr size_t kFilelevels = 2248;
inline constexpr size_t kLastdoor = 2278;
// Offset of the field extra_1, 72 bytes for capacity 71; kExtra1 above is that of extra1.
inline constexpr size_t kExtra1Tail = 2319;
inline constexpr size_t kAltProgPath = 2391;
// One past the last byte, not a field.
inline constexpr size_t kEnd = 2432;
}  // namespace config_offset

// The sub-records fill their arrays exactly, and alt_prog_path, a text of
// capacity 40, ends the record.
static_assert(exproto_offset::kRecx + 41 == exproto_offset::kEnd);
// wp is a single byte, so the element ends right after it.
static_assert(autodor_offset::kWp + 1 == autodor_offset::kEnd);
// The count 5 also stands in ConfigRecord and as a template argument in decode_config, as do the 3
// and 4 below; a changed count has to change in all three places.
static_assert(config_offset::kEx + 5 * exproto_offset::kEnd == config_offset::kChatpath);
static_assert(config_offset::kAutodoors + 3 * autodor_offset::kEnd == config_offset::kFname);
static_assert(config_offset::kEx2 + 4 * exproto_offset::kEnd == config_offset::kFbatch);
static_assert(config_offset::kAltProgPath + 41 == config_offset::kEnd);
// Only the joins named in these asserts are checked at compile time. A slip in another offset,
// such as a text given one byte too few, would still compile and misread fields.
static_assert(config_offset::kEnd == kConfigRecordSize);

// The decoded form. Its members follow the file's order, but its memory layout is not the file's:
// decode_config fills it member by member, so raw bytes must not be copied over it. The
// initialisers make the scalars of a fresh record zero or false, just as decoding an empty input
// does.
struct ConfigRecord {
  FixedText<30> sysname;
  // Split into a low word and a high byte, so the 24-bit number comes from int3_value, not from
  // one member.
  Int3 extra1;
  uint8_t comport = 0;
  uint8_t bsupport = 0;
  // For the bool members any nonzero byte reads as true, and the byte itself is not kept.
  bool bool_field = false;
  uint16_t extra2 = 0;
  FixedText<40> progpath;
  FixedText<40> textpath;
  uint16_t curruser = 0;
  uint8_t currboard = 0;
  TimeRec logtime;
  uint8_t remote = 0;
  uint8_t baudrate = 0;
  uint8_t ansi = 0;
  uint8_t newlogon = 0;
  uint16_t node = 0;
  uint16_t maxnode = 0;
  FixedText<40> actspec;
  bool sysopnext = false;
  FixedText<28> extra5;
  uint8_t defaccess = 0;
  uint8_t deftimelimit = 0;
  uint8_t rsactive = 0;
  uint8_t valaccess = 0;
  uint8_t valtimelimit = 0;
  uint8_t deffile = 0;
  uint8_t valfile = 0;
  uint16_t currdir = 0;
  bool sysavail = false;
  FixedText<40> logfile;
  bool paged = false;
  uint8_t timelimit = 0;
  uint8_t color = 0;
  uint8_t normback = 0;
  uint8_t invtext = 0;
  uint8_t invback = 0;
  uint8_t superuser = 0;
  uint16_t buffactor = 0;
  bool directvid = false;
  uint16_t maxmailin = 0;
  uint16_t maxbulllen = 0;
  DateRec laston;
  FixedText<80> command;
  uint8_t commtype = 0;
  FixedText<80> commdir;
  bool wp = false;
  bool newpost = false;
  bool partreg = false;
  FixedText<40> initstr;
  FixedText<40> localstr;
  FixedText<40> datapath;
  uint8_t abort = 0;
  FixedText<40> defaultpw;
  uint8_t xratio = 0;
  bool activlog = false;
  uint8_t presshard = 0;
  uint8_t modemmsg = 0;
  std::array<uint8_t, 10> colorchart{};
  bool indoors = false;
  std::array<bool, 24> subtext{};
  uint16_t maxbulls = 0;
  uint8_t minaccess = 0;
  // The capacity has to agree with the one given to get_text in decode_config and with the room in
  // the offset table, as for the other texts.
  FixedText<31> dirtext;
  FixedText<40> incpath;
  FixedText<40> sysfile;
  FixedText<40> mailpath;
  bool xferlog = false;
  uint8_t lastdef = 0;
  uint8_t lastdir = 0;
  bool noquotes = false;
  uint8_t inithelp = 0;
  std::array<uint8_t, 4> defmask{};
  std::array<uint8_t, 4> valmask{};
  bool relog = false;
  uint16_t lastevent = 0;
  uint8_t lastday = 0;
  bool eventsoon = false;
  uint8_t idletime = 0;
  bool lastactive = false;
  bool host = false;
  bool disablekeys = false;
  uint8_t doorflag = 0;
  bool keyflag = false;
  uint16_t comports = 0;
  uint16_t comirq = 0;
  uint8_t dateformat = 0;
  uint8_t timeformat = 0;
  uint8_t payback = 0;
  bool flowcntrl = false;
  uint8_t lockedbaud = 0;
  bool arqdetect = false;
  bool hardbreak = false;
  bool romcopy = false;
  bool userpriv = false;
  FixedText<7> extra;
  uint16_t version = 0;
  // Elements wholly past the end of a short input have zero length bytes, so their texts decode
  // from no characters.
  std::array<ExProto, 5> ex{};
  FixedText<40> chatpath;
  std::array<AutoDoor, 3> autodoors{};
  FixedText<55> fname;
  FixedText<40> fdesc;
  uint8_t fdisc = 0;
  TimeRec ftime;
  uint16_t fsize = 0;
  uint16_t fps = 0;
  bool fromcopy = false;
  FixedText<40> filelogspec;
  std::array<ExProto, 4> ex2{};
  bool fbatch = false;
  std::array<uint8_t, 30> mainlevels{};
  std::array<uint8_t, 30> filelevels{};
  FixedText<40> lastdoor;
  FixedText<71> extra_1;
  // The last field: its 41 bytes are 2391 to 2431, so an input even one byte short of the full
  // record cuts into it.
  FixedText<40> alt_prog_path;
};

// Decodes a record from the first `size` bytes (the rest counts as zero;
// bytes after the 2432nd are ignored).
ConfigRecord decode_config(const uint8_t* bytes, size_t size);

}  // namespace zorvane

#endif  // ZORVANE_BASE_CONFIG_RECORD_H_
