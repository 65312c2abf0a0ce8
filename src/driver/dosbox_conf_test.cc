/*
 * Runs small DOSBox configurations through read_dosbox_conf and compares the drive table and the
 * exact warnings that come out. Most tests work on a fake host filled with folders, files and
 * environment variables and put in place by a ScopedHost; the Windows one uses real files, as it
 * needs real drive letters. The step after reading is covered as well: the table is given to the
 * path resolver with use_drive_table, beside the ZORVANE_DRIVE_ variables, and DOS paths are
 * resolved through it.
 */
#include "driver/dosbox_conf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/path_resolver.h"
#include "tests/support/fake_host.h"
#include "tests/support/fault_host.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

const char kConf[] = "/etc/dosbox/board.conf";

// A host with the folders the configurations below mount, HOME at
// /home/sysop, and the configuration itself at kConf.
struct Machine {
  // Only fills the host; the test must install fh with a ScopedHost before it reads anything.
  explicit Machine(const std::string& conf) {
    // A mount succeeds only when its folder is there, so each folder a case mounts must be in this
    // list or be the parent of one that is. "/srv/my files" exists but /srv/my does not, which the
    // case of the unquoted path needs.
    for (const char* d : {"/srv/bbs", "/srv/cd", "/srv/my files", "/home/sysop/dos",
                          "/etc/dosbox/drive_c", "/srv/other"}) {
      fh.make_dirs(d);
    }
    // It exists without being a folder, so stat succeeds and the mount is refused for its kind,
    // not as missing.
    fh.put_file("/srv/file.txt", "not a folder");
    fh.env["HOME"] = "/home/sysop";
    fh.put_file(kConf, conf);
  }
  FakeHost fh;
};

// The mounted drives as "C=/srv/bbs D=/srv/cd", in letter order.
std::string shown(const DriveTable& t) {
  std::string out;
  // Index 2 is C:, and an empty folder means the letter is not mounted.
  for (size_t i = 0; i < t.root.size(); ++i) {
    if (t.root[i].empty()) continue;
    if (!out.empty()) out += ' ';
    out += static_cast<char>('A' + i);
    out += '=';
    out += t.root[i];
  }
  return out;
}

// A warning about line `line` of kConf.
std::string line_warning(int line, const std::string& text) {
  return std::string("DOSBox configuration ") + kConf + ", line " + std::to_string(line) + ": " + text;
}

TEST(DosboxConf, MountLines) {
  struct Case {
    const char* what;
    std::string conf;
    std::string drives;
    // Left out where no line may warn: the whole list is compared, so a warning too many fails as
    // well.
    std::vector<std::string> warnings = {};
  };
  // In "/srv/bbs"x the closing quote ends the word, and x becomes a third word that mount does not
  // look at. For mount c -label BBS /srv/bbs the folder is the second word, taken while -label is
  // still there, which gives /etc/dosbox/-label. The type is compared with its case, so CDROM is
  // refused though MOUNT and -U are accepted. An image takes its letter without mapping it, so a
  // mount of D: after it is refused until a -u frees the letter.
  const Case cases[] = {
      {"one mount", "[autoexec]\nmount c /srv/bbs\n", "C=/srv/bbs"},
      {"command and letter in any case, a letter with its colon",
       "[autoexec]\nMOUNT C /srv/bbs\nMount d: /srv/cd\n", "C=/srv/bbs D=/srv/cd"},
      {"section header in any case, blanks around the line", "[AutoExec]\n   mount c /srv/bbs   \n",
       "C=/srv/bbs"},
      {"CR LF line ends",
       "[sdl]\r\nfullscreen=false\r\n[autoexec]\r\nmount c /srv/bbs\r\nmount d /srv/cd\r\n",
       "C=/srv/bbs D=/srv/cd"},
      {"a quoted path with blanks", "[autoexec]\nmount e \"/srv/my files\"\n", "E=/srv/my files"},
      {"an unquoted path ends at its first blank",
       "[autoexec]\nmount e /srv/my files\n",
       "",
       {line_warning(2,
                     "mount E: /srv/my: No such file or directory, so DOSBox does not mount it")}},
      {"a word ends at its closing quote", "[autoexec]\nmount c \"/srv/bbs\"x\n", "C=/srv/bbs"},
      {"a quote inside a word belongs to it",
       "[autoexec]\nmount c /srv/\"bbs\"\n",
       "",
       {line_warning(
           2, "mount C: /srv/\"bbs\": No such file or directory, so DOSBox does not mount it")}},
      {"~ is HOME", "[autoexec]\nmount c ~/dos\nmount d ~\n", "C=/home/sysop/dos D=/home/sysop"},
      {"a relative path starts at the configuration's folder", "[autoexec]\nmount c drive_c\n",
       "C=/etc/dosbox/drive_c"},
      {"-t dir, -freesize and -label are taken out",
       "[autoexec]\nmount c /srv/bbs -t dir -freesize 1024 -label BBS\n", "C=/srv/bbs"},
      {"an option before the letter", "[autoexec]\nmount -t cdrom d /srv/cd -label DISC\n",
       "D=/srv/cd"},
      {"cdrom and floppy mounts are folders too",
       "[autoexec]\nmount d /srv/cd -t cdrom -usecd 0 -ioctl\nmount a /srv/other -t floppy\n",
       "A=/srv/other D=/srv/cd"},
      {"a type DOSBox does not know mounts nothing",
       "[autoexec]\nmount d /srv/cd -t CDROM\nmount e /srv/cd -t iso\n",
       "",
       {line_warning(2,
                     "mount D: DOSBox mounts no type \"CDROM\" (dir, floppy or cdrom), so nothing "
                     "is mounted"),
        line_warning(3,
                     "mount E: DOSBox mounts no type \"iso\" (dir, floppy or cdrom), so nothing is "
                     "mounted")}},
      {"-label before the path is taken as the path",
       "[autoexec]\nmount c -label BBS /srv/bbs\n",
       "",
       {line_warning(
           2,
           "mount C: /etc/dosbox/-label: No such file or directory, so DOSBox does not mount it")}},
      {"a letter mounted twice keeps its first folder",
       "[autoexec]\nmount c /srv/bbs\nmount c /srv/other\n",
       "C=/srv/bbs",
       {line_warning(3,
                     "mount C: already mounted at line 2, and DOSBox keeps that mount (mount -u C "
                     "frees it)")}},
      {"mount -u frees the letter for the next mount",
       "[autoexec]\nmount c /srv/bbs\nmount -u c\nmount d /srv/cd\nMOUNT -U D\nmount d /srv/other\n",
       "D=/srv/other"},
      {"mount -u of a letter not mounted", "[autoexec]\nmount -u c\nmount c /srv/bbs\n",
       "C=/srv/bbs"},
      {"imgmount cannot be mapped",
       "[autoexec]\nimgmount d /srv/cd.iso -t iso\nmount d /srv/cd\n",
       "",
       {line_warning(2,
                     "imgmount D: a disk image cannot be read from the host, so D: is not mapped"),
        line_warning(3,
                     "mount D: already mounted at line 2, and DOSBox keeps that mount (mount -u D "
                     "frees it)")}},
      {"imgmount -u frees the letter",
       "[autoexec]\nIMGMOUNT D /srv/cd.iso -t iso\nimgmount -u d\nmount d /srv/cd\n",
       "D=/srv/cd",
       {line_warning(2,
                     "imgmount D: a disk image cannot be read from the host, so D: is not mapped")}},
      {"imgmount of a numbered disk names no drive",
       "[autoexec]\nimgmount 2 /srv/hdd.img -t hdd -fs none\n", ""},
      {"a path that is not a folder",
       "[autoexec]\nmount c /srv/file.txt\nmount d /srv/none\n",
       "",
       {line_warning(2, "mount C: /srv/file.txt: not a folder, so DOSBox does not mount it"),
        line_warning(3,
                     "mount D: /srv/none: No such file or directory, so DOSBox does not mount it")}},
      {"Z: is DOSBox's own",
       "[autoexec]\nmount z /srv/bbs\nmount -u z\nmount z /srv/bbs\n",
       "",
       {line_warning(2, "mount Z: Z: is DOSBox's own drive, so nothing is mounted"),
        line_warning(4, "mount Z: Z: is DOSBox's own drive, so nothing is mounted")}},
      {"lines DOSBox cannot read as a mount",
       "[autoexec]\nmount\nmount c\nmount cd /srv/bbs\nmount 1 /srv/bbs\n",
       "",
       {line_warning(3, "mount C: no letter and folder, so nothing is mounted"),
        line_warning(4, "mount cd: not a drive letter, so nothing is mounted"),
        line_warning(5, "mount 1: not a drive letter, so nothing is mounted")}},
      {"the ways of calling the mount program",
       "[autoexec]\n@mount a /srv/bbs\nmount.com b /srv/bbs\nZ:\\MOUNT.COM c /srv/bbs\nz:\\mount d "
       "/srv/bbs\n",
       "A=/srv/bbs B=/srv/bbs C=/srv/bbs D=/srv/bbs"},
      {"redirections are not arguments",
       "[autoexec]\nmount c /srv/bbs >nul\nmount d /srv/cd > NUL\nmount e /srv/other|more\n",
       "C=/srv/bbs D=/srv/cd E=/srv/other"},
      {"comments and other commands",
       "[autoexec]\n# mount c /srv/bbs\n%mount d /srv/cd\necho mount e /srv/other\n"
       "mountx f /srv/bbs\nc:\nmount g /srv/bbs\n",
       "G=/srv/bbs"},
      {"no [autoexec] section", "[sdl]\nfullscreen=false\n[dos]\nmount c /srv/bbs\n", ""},
      {"before any section", "mount c /srv/bbs\n[autoexec]\n", ""},
      {"mounts in another section are passed over",
       "[autoexec]\nmount c /srv/bbs\n[mixer]\nmount d /srv/cd\n", "C=/srv/bbs"},
      // DOSBox keeps reading into the section before a header it does not know.
      {"a header DOSBox does not know", "[autoexec]\nmount c /srv/bbs\n[board]\nmount d /srv/cd\n",
       "C=/srv/bbs D=/srv/cd"},
      {"a header without its bracket", "[autoexec]\n[mixer\nmount c /srv/bbs\n", "C=/srv/bbs"},
      {"two [autoexec] sections",
       "[autoexec]\nmount c /srv/bbs\n[dos]\n[autoexec]\nmount d /srv/cd\n", "C=/srv/bbs D=/srv/cd"},
      {"no line end at the end", "[autoexec]\nmount c /srv/bbs", "C=/srv/bbs"},
  };
  for (const Case& c : cases) {
    Machine m(c.conf);
    // Declared after the machine and so destroyed before it, as the scope is given only a pointer
    // to the host.
    ScopedHost scope(&m.fh);
    DriveTable t;
    std::vector<std::string> warnings;
    std::string why;
    ASSERT_TRUE(read_dosbox_conf(kConf, &t, &warnings, &why)) << c.what << ": " << why;
    EXPECT_EQ(shown(t), c.drives) << c.what;
    EXPECT_EQ(warnings, c.warnings) << c.what;
  }
}

TEST(DosboxConf, ConfigurationPath) {
  struct Case {
    const char* what;
    std::string path;
    std::string cwd;
    std::string drives;
  };
  // drive_c exists only under /home/sysop, so the relative mount succeeds only if the path is made
  // whole before its folder is taken: board.conf read from /home/sysop becomes
  // /home/sysop/board.conf, and drive_c is looked up beside it.
  const Case cases[] = {
      {"~/ is HOME", "~/board.conf", "/", "C=/home/sysop/drive_c"},
      {"relative to the current directory", "board.conf", "/home/sysop", "C=/home/sysop/drive_c"},
      {"a relative folder of it", "sysop/board.conf", "/home", "C=/home/sysop/drive_c"},
  };
  for (const Case& c : cases) {
    FakeHost fh;
    fh.env["HOME"] = "/home/sysop";
    fh.make_dirs("/home/sysop/drive_c");
    fh.put_file("/home/sysop/board.conf", "[autoexec]\nmount c drive_c\n");
    fh.set_cwd(c.cwd);
    ScopedHost scope(&fh);
    DriveTable t;
    std::vector<std::string> warnings;
    std::string why;
    ASSERT_TRUE(read_dosbox_conf(c.path, &t, &warnings, &why)) << c.what << ": " << why;
    EXPECT_EQ(shown(t), c.drives) << c.what;
  }
}

TEST(DosboxConf, FileThatCannotBeRead) {
  struct Case {
    const char* what;
    std::string path;
    std::string why;
  };
  const Case cases[] = {
      {"missing", "/etc/dosbox/none.conf",
       "cannot read the DOSBox configuration /etc/dosbox/none.conf: No such file or directory"},
      {"a directory", "/etc/dosbox",
       "cannot read the DOSBox configuration /etc/dosbox: is a directory"},
      {"unreadable", "/etc/dosbox/secret.conf",
       "cannot read the DOSBox configuration /etc/dosbox/secret.conf: Permission denied"},
      {"too big", "/etc/dosbox/big.conf",
       "cannot read the DOSBox configuration /etc/dosbox/big.conf: more than 1 MiB, too big for a "
       "DOSBox configuration"},
  };
  for (const Case& c : cases) {
    Machine m("[autoexec]\nmount c /srv/bbs\n");
    // The unreadable file and the big one both start with a good mount of C:, so taking even part
    // of them into the table would show.
    m.fh.put_file("/etc/dosbox/secret.conf", "[autoexec]\nmount c /srv/bbs\n");
    m.fh.set_readable("/etc/dosbox/secret.conf", false);
    // 28 bytes of lines and then exactly 1 MiB of "#", so the file is over the limit by 28 bytes.
    m.fh.put_file("/etc/dosbox/big.conf", "[autoexec]\nmount c /srv/bbs\n" + std::string(1u << 20, '#'));
    ScopedHost scope(&m.fh);
    DriveTable t;
    // Index 3 is D:. A successful read rewrites all 26 letters and would blank it, so /kept still
    // being there shows that the table's folders were left alone.
    t.root[3] = "/kept";
    std::vector<std::string> warnings;
    std::string why;
    EXPECT_FALSE(read_dosbox_conf(c.path, &t, &warnings, &why)) << c.what;
    EXPECT_EQ(why, c.why) << c.what;
    EXPECT_EQ(shown(t), "D=/kept") << c.what;
    EXPECT_TRUE(warnings.empty()) << c.what;
  }
}

// The table handed to the resolver, with ZORVANE_DRIVE_ variables beside it:
// a variable that is set and not empty wins for its letter.
TEST(DosboxConf, VariablesOverrideTheFile) {
  struct Case {
    const char* dos;
    DosError err;
    std::string host;
  };
  // The file for C: exists only under /srv/other, so falling back to the configuration's /srv/bbs
  // would not find it. For G: nothing is mapped, which gives DOS error 3, path not found, and no
  // host path.
  const Case cases[] = {
      {"C:\\SL\\CONFIG.BBS", kDosOk, "/srv/other/SL/CONFIG.BBS"},   // ZORVANE_DRIVE_C wins
      {"D:\\GAMES\\GAMES.DIR", kDosOk, "/srv/cd/GAMES/GAMES.DIR"},  // only the configuration has D:
      {"E:\\X.DIR", kDosOk, "/srv/bbs/X.DIR"},  // an empty ZORVANE_DRIVE_E does not count
      {"F:\\X.DIR", kDosOk, "/srv/bbs/X.DIR"},  // only a variable has F:
      {"G:\\X.DIR", DosError{3}, ""},           // neither
  };
  Machine m("[autoexec]\nmount c /srv/bbs\nmount d /srv/cd\nmount e /srv/bbs\n");
  m.fh.env["ZORVANE_DRIVE_C"] = "/srv/other";
  m.fh.env["ZORVANE_DRIVE_E"] = "";
  m.fh.env["ZORVANE_DRIVE_F"] = "/srv/bbs";
  for (const char* f : {"/srv/other/SL/CONFIG.BBS", "/srv/cd/GAMES/GAMES.DIR", "/srv/bbs/X.DIR"})
    m.fh.put_file(f, "x");
  ScopedHost scope(&m.fh);
  DriveTable t;
  std::vector<std::string> warnings;
  std::string why;
  ASSERT_TRUE(read_dosbox_conf(kConf, &t, &warnings, &why)) << why;
  // From here the resolver uses t, a local, so the old table must be put back before the test
  // ends. The checks in between are EXPECTs, since an ASSERT would return before that happens.
  const DriveTable* before = use_drive_table(&t);
  for (const Case& c : cases) {
    // Empty for each case, so a failed lookup is compared with "" and not with the path found
    // before it.
    std::string got;
    ResolveFailure failure;
    EXPECT_EQ(resolve_existing(c.dos, &got, &failure), c.err) << c.dos;
    EXPECT_EQ(got, c.host) << c.dos;
  }
  std::string reason;
  EXPECT_FALSE(drive_is_mapped("G:\\X.DIR", &reason));
  EXPECT_EQ(reason,
            "drive G: is not mapped (set ZORVANE_DRIVE_G, or mount it in the DOSBox configuration "
            "named by "
            "ZORVANE_DOSBOX_CONF)");
  use_drive_table(before);
  // Without the table only the variables count.
  EXPECT_FALSE(drive_is_mapped("D:\\GAMES\\GAMES.DIR", &reason));
}

#ifdef _WIN32
// A configuration as DOSBox on Windows has it: a quoted folder with a drive
// letter and backslashes, and a folder relative to the configuration's own.
TEST(DosboxConf, WindowsFoldersWithDriveLettersAndBackslashes) {
  testkit::TempDir dir;
  testkit::write_file(dir.at("BBS/SL/CONFIG.BBS"), "c");
  testkit::write_file(dir.at("conf/cd/GAMES.DIR"), "d");
  std::string whole;
  // The folder's full path with its drive letter, which the quoted mount line holds and the wanted
  // drives are built from.
  ASSERT_EQ(real_host().real_path(dir.path(), &whole), 0);
  // The test is about paths that begin with a drive letter, a colon and a backslash, so another
  // form stops it here.
  ASSERT_TRUE(whole.size() > 3 && whole[1] == ':' && whole[2] == '\\') << whole;
  // C: is an absolute folder in quotes, so a blank in the temporary path does not split it; D: is
  // the bare name cd, which must land in conf beside the configuration. The CR before each LF has
  // to be trimmed, or it would become part of the folder name cd.
  testkit::write_file(dir.at("conf/board.conf"),
                      "[autoexec]\r\nmount c \"" + whole + "\\BBS\"\r\nmount d cd\r\n");
  FaultHost fh(real_host());
  fh.env_only = true;
  ScopedHost scope(&fh);
  DriveTable t;
  std::vector<std::string> warnings;
  std::string why;
  // The path is given with backslashes, so the configuration's folder must be cut at a backslash
  // for D: to be found.
  ASSERT_TRUE(read_dosbox_conf(whole + "\\conf\\board.conf", &t, &warnings, &why)) << why;
  EXPECT_EQ(warnings, std::vector<std::string>{});
  EXPECT_EQ(shown(t), "C=" + whole + "\\BBS D=" + whole + "\\conf\\cd");
  const DriveTable* before = use_drive_table(&t);
  std::string got;
  EXPECT_EQ(resolve_existing("C:\\SL\\CONFIG.BBS", &got), kDosOk);
  // The contents, "c" and "d", tell the two files apart without fixing how the resolver spells the
  // host path.
  EXPECT_EQ(testkit::read_file(got), "c");
  EXPECT_EQ(resolve_existing("D:\\GAMES.DIR", &got), kDosOk);
  EXPECT_EQ(testkit::read_file(got), "d");
  use_drive_table(before);
}
#endif

}  // namespace
}  // namespace zorvane
