#include "dos/path_resolver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "dos/dos_file.h"

#include "tests/support/fault_host.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

class Resolver : public ::testing::Test {
 protected:
  Resolver() : fh(real_host()) {
    testkit::write_file(dir.at("bbs/sl/files/uploads.dir"), "x");
    testkit::write_file(dir.at("bbs/sl/files/Mixed.Dls"), "x");
    testkit::write_file(dir.at("bbs/sl/files/EXACT.DIR"), "x");
    testkit::write_file(dir.at("bbs/sl/files/exact.dir"), "x");
    testkit::write_file(dir.at("bbs/sl/files/b.txt"), "x");
    testkit::write_file(dir.at("bbs/sl/files/B.TXT"), "x");
    testkit::write_file(dir.at("bbs/sl/files/areas"), "x");
    fh.env = {{"ZORVANE_DRIVE_C", dir.at("bbs")}};
    fh.env_only = true;
  }
  testkit::TempDir dir;
  FaultHost fh;
};

#ifndef _WIN32  // names that differ only in case, which a Windows file system
// cannot tell apart (it finds another case by itself)
TEST_F(Resolver, ExistingNames) {
  ScopedHost scope(&fh);
  const std::string files = dir.at("bbs/sl/files/");
  struct Case {
    std::string dos;
    DosError err;
    std::string host;
  };
  const Case cases[] = {
      {"C:\\SL\\FILES\\UPLOADS.DIR", 0, files + "uploads.dir"},
      {"C:SL/FILES/MIXED.DLS", 0, files + "Mixed.Dls"},
      {"c:\\sl\\files\\EXACT.DIR", 0, files + "EXACT.DIR"},
      {"C:\\SL\\FILES\\exact.dir", 0, files + "exact.dir"},
      {"C:\\SL\\FILES\\Exact.Dir", 0, files + "EXACT.DIR"},  // first in byte order
      {"C:\\SL\\FILES\\b.TXT", 0, files + "B.TXT"},
      {"C:\\SL\\FILES\\AREAS.", 0, files + "areas"},
      {"C:\\SL\\FILES\\NONE.DIR", 2, ""},
      {"C:\\SL\\NOWHERE\\X.DIR", 3, ""},
      {"D:\\SL\\FILES\\UPLOADS.DIR", 3, ""},
      {dir.at("bbs/sl/files/UPLOADS.DIR"), 0, files + "uploads.dir"},
  };
  for (const Case& c : cases) {
    std::string got;
    EXPECT_EQ(resolve_existing(c.dos, &got), c.err) << c.dos;
    if (!c.err) {
      EXPECT_EQ(got, c.host) << c.dos;
    }
  }
}

TEST_F(Resolver, CreateReusesEntryOrKeepsName) {
  ScopedHost scope(&fh);
  std::string got;
  bool exists = false;
  EXPECT_EQ(resolve_for_create("C:\\SL\\FILES\\MIXED.DLS", &got, &exists), kDosOk);
  EXPECT_TRUE(exists);
  EXPECT_EQ(got, dir.at("bbs/sl/files/Mixed.Dls"));
  EXPECT_EQ(resolve_for_create("C:\\SL\\FILES\\NEW.$$$", &got, &exists), kDosOk);
  EXPECT_FALSE(exists);
  EXPECT_EQ(got, dir.at("bbs/sl/files/NEW.$$$"));
  EXPECT_EQ(resolve_for_create("C:\\SL\\MISSING\\NEW.$$$", &got, &exists), DosError{3});
  // A trailing separator never creates (or empties) a file of the name before it.
  EXPECT_EQ(resolve_for_create("C:\\SL\\FILES\\MIXED.DLS\\", &got, &exists), DosError{3});
  EXPECT_EQ(resolve_for_create("C:\\SL\\FILES\\NEW/", &got, &exists), DosError{3});
}

// Directories named exactly as on the host take the short way (one stat
// for the whole path, then the directory's listing); the answers must be
// those of the walk component by component.
TEST_F(Resolver, ExactDirectoriesGiveTheSameAnswers) {
  ScopedHost scope(&fh);
  const std::string files = dir.at("bbs/sl/files/");
  struct Case {
    std::string dos;
    DosError err;
    bool exists;
    std::string host;
  };
  const Case cases[] = {
      {files + "mixed.dls", 0, true, files + "Mixed.Dls"},
      {files + "EXACT.DIR", 0, true, files + "EXACT.DIR"},
      {files + "Exact.Dir", 0, true, files + "EXACT.DIR"},
      {files + "NEW.$$$", 0, false, files + "NEW.$$$"},
      {files + "areas\\X.DLS", 3, false, ""},
      {dir.at("bbs/sl/missing/NEW.$$$"), 3, false, ""},
      {dir.at("bbs/SL/files/NEW.$$$"), 0, false, files + "NEW.$$$"},
      {dir.at("bbs/SL/files/b.txt"), 0, true, files + "b.txt"},
  };
  for (const Case& c : cases) {
    std::string got;
    bool exists = !c.exists;
    EXPECT_EQ(resolve_for_create(c.dos, &got, &exists), c.err) << c.dos;
    if (c.err) continue;
    EXPECT_EQ(exists, c.exists) << c.dos;
    EXPECT_EQ(got, c.host) << c.dos;
    if (c.exists) {
      EXPECT_EQ(resolve_existing(c.dos, &got), kDosOk) << c.dos;
      EXPECT_EQ(got, c.host) << c.dos;
    } else {
      EXPECT_EQ(resolve_existing(c.dos, &got), DosError{2}) << c.dos;
    }
  }
}

// Files made through the run's listings: each directory is listed once
// (here SL and FILES, which the DOS names spell in another case, and the
// drive's root), whatever is created, renamed or removed there, and every
// answer is the one a fresh listing would give at that moment (an exact
// entry first, else the first in byte order equal ignoring case, the run's
// own files among them).
TEST_F(Resolver, CreationsThroughTheRunsListingsListEachDirectoryOnce) {
  ScopedHost scope(&fh);
  const std::string files = dir.at("bbs/sl/files/");
  testkit::write_file(dir.at("bbs/sl/other/Kept.Txt"), "x");
  ASSERT_EQ(::symlink(files.c_str(), dir.at("bbs/alias").c_str()), 0);
  DirListings listings;
  auto listed = [&] {
    return std::count_if(fh.log().begin(), fh.log().end(), [](const auto& op) { return op.op == HostOp::kListDir; });
  };
  struct Step {
    const char* what;
    std::string dos;
    bool exists;
    std::string host;
  };
  auto check = [&](const Step& c) {
    std::string got;
    bool exists = !c.exists;
    ASSERT_EQ(resolve_for_create(c.dos, &got, &exists, nullptr, &listings), kDosOk) << c.what;
    EXPECT_EQ(exists, c.exists) << c.what;
    EXPECT_EQ(got, c.host) << c.what;
  };
  check({"another case", "C:\\SL\\FILES\\MIXED.DLS", true, files + "Mixed.Dls"});
  check({"first in byte order", "C:\\SL\\FILES\\Exact.Dir", true, files + "EXACT.DIR"});
  check({"exact entry", "C:\\SL\\FILES\\b.txt", true, files + "b.txt"});
  check({"new name", "C:\\SL\\FILES\\NEW.$$$", false, files + "NEW.$$$"});
  EXPECT_EQ(listed(), 3);

  // A file the run writes whole is found in another case by the next
  // lookup; its temporary is not.
  DosFile made;
  ASSERT_EQ(made.create_whole("C:\\SL\\FILES\\Report.TXT", &listings), kDosOk);
  const std::string temp = made.host_path();
  ASSERT_EQ(made.close(), kDosOk);
  check({"written whole", "C:\\SL\\FILES\\REPORT.txt", true, files + "Report.TXT"});
  check({"its temporary", temp.substr(0, temp.size() - 3) + "X", false, temp.substr(0, temp.size() - 3) + "X"});
  // Renamed: found by its new name only.
  ASSERT_EQ(dos_rename_over("C:\\SL\\FILES\\REPORT.TXT", "C:\\SL\\FILES\\Moved.Txt", nullptr, &listings), kDosOk);
  check({"renamed away", "C:\\SL\\FILES\\report.txt", false, files + "report.txt"});
  check({"renamed to", "C:\\SL\\FILES\\MOVED.TXT", true, files + "Moved.Txt"});
  // One of two names equal ignoring case renamed away: the other is left.
  check({"first of two", "C:\\SL\\FILES\\B.Txt", true, files + "B.TXT"});
  ASSERT_EQ(dos_rename_over("C:\\SL\\FILES\\B.TXT", "C:\\SL\\FILES\\C.TXT", nullptr, &listings),
            kDosOk);
  check({"the other of two", "C:\\SL\\FILES\\B.Txt", true, files + "b.txt"});
  // Replaced by create_new: the old entry is removed and the name kept as given.
  DosFile fresh;
  ASSERT_EQ(fresh.create_new("C:\\SL\\FILES\\moved.TXT", true, &listings), kDosOk);
  ASSERT_EQ(fresh.close(), kDosOk);
  EXPECT_FALSE(testkit::file_exists(files + "Moved.Txt"));
  check({"replaced", "C:\\SL\\FILES\\MOVED.txt", true, files + "moved.TXT"});
  // Whether an entry is there, as the history's replacement asks it.
  EXPECT_TRUE(dos_exists("C:\\SL\\FILES\\Moved.TXT", &listings));
  EXPECT_FALSE(dos_exists("C:\\SL\\FILES\\Report.TXT", &listings));
  // The same directory spelled with "." and a final "/", or through a
  // link, is the same listing, and sees what the run made there.
  check({"spelled otherwise", files + "./MIXED.dls", true, files + "./Mixed.Dls"});
  check({"through a link", "C:\\ALIAS\\Moved.txt", true, dir.at("bbs/alias/moved.TXT")});
  EXPECT_EQ(listed(), 3);

  // Another directory has a listing of its own.
  check({"other directory", "C:\\SL\\OTHER\\KEPT.TXT", true, dir.at("bbs/sl/other/Kept.Txt")});
  check({"other directory again", "C:\\SL\\OTHER\\kept.txt", true, dir.at("bbs/sl/other/Kept.Txt")});
  EXPECT_EQ(listed(), 4);
}

// What the run's listings cannot see coming: an entry another process
// removes after the listing was taken (the name is then created as given,
// not reused), or a folder it renames (the walk finds it under its new
// name, or not at all). A link to nothing is never written through, so no file
// appears where the listings do not look.
TEST_F(Resolver, TheRunsListingsAfterOthersRemoveAndLinksCreate) {
  ScopedHost scope(&fh);
  const std::string files = dir.at("bbs/sl/files/");
  ASSERT_EQ(::symlink("made.txt", (files + "LINK.TXT").c_str()), 0);
  testkit::write_file(dir.at("bbs/sl/other/Kept.Txt"), "x");
  DirListings listings;
  std::string got;
  bool exists = false;
  ASSERT_EQ(resolve_for_create("C:\\SL\\FILES\\MIXED.DLS", &got, &exists, nullptr, &listings), kDosOk);
  EXPECT_TRUE(exists);
  EXPECT_EQ(got, files + "Mixed.Dls");
  ASSERT_EQ(::unlink((files + "Mixed.Dls").c_str()), 0);  // another process
  ASSERT_EQ(resolve_for_create("C:\\SL\\FILES\\MIXED.DLS", &got, &exists, nullptr, &listings), kDosOk);
  EXPECT_FALSE(exists);
  EXPECT_EQ(got, files + "MIXED.DLS");

  // A folder on the way that another process gives another case after its
  // directory was listed: the walk finds it under its new name.
  ASSERT_EQ(resolve_existing("C:\\SL\\OTHER\\KEPT.TXT", &got, nullptr, &listings), kDosOk);
  EXPECT_EQ(got, dir.at("bbs/sl/other/Kept.Txt"));
  ASSERT_EQ(::rename(dir.at("bbs/sl/other").c_str(), dir.at("bbs/sl/OTHER").c_str()), 0);
  ASSERT_EQ(resolve_existing("C:\\SL\\Other\\KEPT.TXT", &got, nullptr, &listings), kDosOk);
  EXPECT_EQ(got, dir.at("bbs/sl/OTHER/Kept.Txt"));
  ASSERT_EQ(::rename(dir.at("bbs/sl/OTHER").c_str(), dir.at("bbs/sl/gone").c_str()), 0);
  EXPECT_EQ(resolve_existing("C:\\SL\\Other\\KEPT.TXT", &got, nullptr, &listings), DosError{3});

  DosFile through;
  ASSERT_EQ(through.create_whole("C:\\SL\\FILES\\LINK.TXT", &listings), kDosAccessDenied);
  EXPECT_TRUE(through.refused()) << through.failure();
  ASSERT_EQ(resolve_for_create("C:\\SL\\FILES\\MADE.TXT", &got, &exists, nullptr, &listings), kDosOk);
  EXPECT_FALSE(exists);
  EXPECT_FALSE(testkit::file_exists(files + "made.txt"));
}

// The run's listings give the answers a listing taken for each lookup
// gives, on the first lookup in a directory and on those after it: an
// entry of exactly the name wins, a folder as well as a file, else the
// first in byte order of those equal ignoring case, however many there are.
TEST_F(Resolver, TheRunsListingsGiveTheAnswersOfAFreshListing) {
  ScopedHost scope(&fh);
  const std::string files = dir.at("bbs/sl/files/");
  testkit::write_file(files + "MIXED.dls", "x");
  testkit::write_file(files + "mixed.DLS", "x");
  testkit::write_file(dir.at("bbs/SL/FILES/X.DIR"), "x");  // a folder SL beside sl
  testkit::write_file(dir.at("bbs/sl/Mid/ONE.DIR"), "x");
  testkit::write_file(dir.at("bbs/sl/MID/TWO.DIR"), "x");
  struct Case {
    std::string dos;
    DosError err;
    std::string host;
  };
  const Case cases[] = {
      {"C:\\SL\\FILES\\MIXED.DLS", 2, ""},  // SL\FILES holds X.DIR only
      {"C:\\sl\\files\\MIXED.DLS", 0, files + "MIXED.dls"},
      {"C:\\sl\\files\\mixed.dls", 0, files + "MIXED.dls"},
      {"C:\\sl\\files\\Mixed.Dls", 0, files + "Mixed.Dls"},
      {"C:\\sl\\files\\mixed.DLS", 0, files + "mixed.DLS"},
      {"C:\\SL\\FILES\\X.DIR", 0, dir.at("bbs/SL/FILES/X.DIR")},
      {"C:\\Sl\\Files\\x.dir", 0, dir.at("bbs/SL/FILES/X.DIR")},
      {"C:\\sl\\FILES\\UPLOADS.DIR", 0, files + "uploads.dir"},
      {"C:\\Sl\\FILES\\UPLOADS.DIR", 2, ""},
      {"C:\\sl\\mid\\ONE.DIR", 2, ""},  // the folder is MID, which holds TWO.DIR
      {"C:\\sl\\mid\\TWO.DIR", 0, dir.at("bbs/sl/MID/TWO.DIR")},
      {"C:\\sl\\Mid\\ONE.DIR", 0, dir.at("bbs/sl/Mid/ONE.DIR")},
      {"C:\\SL\\NONE\\X.DIR", 3, ""},
  };
  auto check_all = [&](const char* when, DirListings* listings) {
    for (const Case& c : cases) {
      std::string got;
      EXPECT_EQ(resolve_existing(c.dos, &got, nullptr, listings), c.err) << when << ": " << c.dos;
      if (!c.err) {
        EXPECT_EQ(got, c.host) << when << ": " << c.dos;
      }
    }
  };
  check_all("a listing for each lookup", nullptr);
  DirListings listings;
  check_all("the run's listings, first lookups", nullptr);  // the current listings
  check_all("the run's listings, taken earlier", nullptr);
  check_all("the run's listings, named", &listings);
}

// Names opened while the run's listings live are looked up in them: a
// folder of many areas whose host names differ in case from the DOS names
// is listed once for the run, not once for every area in it. Once the
// listings are gone, a lookup lists its folders again.
TEST_F(Resolver, OpensInAnotherCaseListEachFolderOnceARun) {
  constexpr int kAreas = 40;
  for (int i = 0; i < kAreas; ++i) {
    const std::string n = std::to_string(i);
    testkit::write_file(dir.at("bbs/sl/areas/area" + n + "/area" + n + ".dir"), "x");
  }
  ScopedHost scope(&fh);
  auto listed = [&] {
    return std::count_if(fh.log().begin(), fh.log().end(),
                         [](const auto& op) { return op.op == HostOp::kListDir; });
  };
  auto open_all = [&] {
    for (int i = 0; i < kAreas; ++i) {
      const std::string n = std::to_string(i);
      std::string got;
      const std::string name = "C:\\SL\\AREAS\\AREA" + n + "\\AREA" + n + ".DIR";
      ASSERT_EQ(resolve_existing(name, &got), kDosOk) << name;
      EXPECT_EQ(got, dir.at("bbs/sl/areas/area" + n + "/area" + n + ".dir"));
    }
  };
  {
    DirListings listings;
    open_all();
    // The drive's root, SL, AREAS and each area's folder.
    EXPECT_EQ(listed(), 3 + kAreas);
    open_all();
    EXPECT_EQ(listed(), 3 + kAreas);
  }
  const auto before = listed();
  std::string got;
  ASSERT_EQ(resolve_existing("C:\\SL\\AREAS\\AREA1\\AREA1.DIR", &got), kDosOk);
  EXPECT_EQ(got, dir.at("bbs/sl/areas/area1/area1.dir"));
  EXPECT_EQ(listed(), before + 4);
}
#endif  // _WIN32

#ifdef _WIN32
// Windows host paths: a drive's folder written with backslashes, and a name
// in another case found by the file system itself (the same file).
TEST_F(Resolver, BackslashFoldersAndOtherCasesOnWindows) {
  std::string root = dir.at("bbs");
  for (char& ch : root) {
    if (ch == '/') ch = '\\';
  }
  fh.env = {{"ZORVANE_DRIVE_C", root + "\\"}};
  ScopedHost scope(&fh);
  std::string got;
  ASSERT_EQ(resolve_existing("C:\\SL\\FILES\\AREAS", &got), kDosOk);
  EXPECT_EQ(got.substr(0, root.size() + 1), root + "\\");
  EXPECT_EQ(testkit::read_file(got), "x");
  bool exists = false;
  ASSERT_EQ(resolve_for_create("C:\\SL\\FILES\\MIXED.DLS", &got, &exists), kDosOk);
  EXPECT_TRUE(exists);
  EXPECT_EQ(resolve_existing("C:\\SL\\FILES\\NONE.DIR", &got), DosError{2});
  EXPECT_EQ(resolve_existing("C:\\SL\\NOWHERE\\X.DIR", &got), DosError{3});
  EXPECT_EQ(resolve_existing("C:\\SL\\FILES\\AREAS\\X.DIR", &got), DosError{3});  // a file on the way
}
#endif

TEST_F(Resolver, RelativeNamesStartInTheCurrentDirectory) {
  ScopedHost scope(&fh);
  std::string got;
  EXPECT_EQ(resolve_existing("NOT_HERE_AT_ALL.TXT", &got), DosError{2});
  bool exists = true;
  EXPECT_EQ(resolve_for_create("Report.txt", &got, &exists), kDosOk);
  EXPECT_EQ(got, "Report.txt");
  EXPECT_FALSE(exists);
}

}  // namespace
}  // namespace zorvane
