// Random identifiers, UTF-8, the data folder, the SQLite wrapper and the
// heap's settings.

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/data_folder.h"
#include "support/heap_reuse.h"
#include "support/random.h"
#include "support/sqlite.h"
#include "support/utf8.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "orvane-support-XXXXXX").string();
    // mkdtemp fills in the six X in the buffer it is given, so pattern must be a mutable string.
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

mode_t mode_of(const fs::path& p) {
  struct stat info {};
  EXPECT_EQ(::stat(p.c_str(), &info), 0) << p;
  // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, so
  // the result can be compared with 0700 exactly.
  return info.st_mode & 07777;
}

TEST(RandomTest, HyphenatedHexHasTheUuidLayout) {
  std::set<std::string> seen;
  // 8-4-4-4-12 lowercase hex digits, 32 in all for 16 bytes.
  const std::regex layout("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
  for (int i = 0; i < 100; ++i) {
    std::array<std::uint8_t, 16> bytes{};
    ASSERT_TRUE(fill_random(bytes));
    const std::string text = hyphenated_hex(bytes);
    EXPECT_TRUE(std::regex_match(text, layout)) << text;
    seen.insert(text);
  }
  // 100 draws gave 100 distinct strings.
  EXPECT_EQ(seen.size(), 100u);
  std::array<std::uint8_t, 16> fixed{};
  // i*17 gives 0x00, 0x11, … up to 15*17 = 0xff, so each byte repeats its own hex digit and the
  // expected text is easy to check.
  for (std::size_t i = 0; i < fixed.size(); ++i) fixed[i] = static_cast<std::uint8_t>(i * 17);
  EXPECT_EQ(hyphenated_hex(fixed), "00112233-4455-6677-8899-aabbccddeeff");
}

TEST(Utf8Test, RefusesEveryMalformedSequence) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"plain", true},
      {std::string("nul\0inside", 10), true},
      {"\xC3\xA4", true},              // ä
      {"\xE2\x82\xAC", true},          // €
      {"\xF0\x9F\x98\x80", true},      // emoji
      {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF
      {"\xC0\xAF", false},             // overlong "/"
      {"\xE0\x80\xAF", false},         // overlong
      {"\xF0\x80\x80\xAF", false},     // overlong
      {"\xED\xA0\x80", false},         // surrogate
      {"\xF4\x90\x80\x80", false},     // above U+10FFFF
      {"\xC3", false},                 // truncated
      {"\xE2\x82", false},
      {"\x80", false},                 // lone continuation
      {"\xFF\xFE", false},             // UTF-16 byte-order mark
  };
  // The raw bytes are printed on failure so the failing row can be told apart.
  for (const Case& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

TEST(DataFolderTest, FollowsXdgDataHomeAndCreatesPrivateFolders) {
  TempDir temp;
  const char* saved_xdg = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, since a later setenv may invalidate the pointer getenv returned.
  const std::string saved = saved_xdg ? saved_xdg : "";
  const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("XDG_DATA_HOME", (temp.path / "share").c_str(), 1);
  // The folder is XDG_DATA_HOME with the application name appended.
  auto dir = app_data_dir("app.orvane.desktop");
  ASSERT_TRUE(dir.ok());
  EXPECT_EQ(*dir, (temp.path / "share" / "app.orvane.desktop").string());

  ASSERT_TRUE(make_private_directories(*dir + "/logging").ok());
  // make_private_directories created the missing parent "share" too, and each level it created got
  // 0700.
  EXPECT_EQ(mode_of(temp.path / "share"), 0700u);
  EXPECT_EQ(mode_of(*dir), 0700u);
  EXPECT_EQ(mode_of(*dir + "/logging"), 0700u);

  // An existing folder keeps its mode.
  ::chmod(dir->c_str(), 0755);
  ASSERT_TRUE(make_private_directories(*dir + "/logging").ok());
  // The chmod to 0755 survives a second call, so folders that already exist are not tightened.
  EXPECT_EQ(mode_of(*dir), 0755u);

  ::setenv("XDG_DATA_HOME", "relative/path", 1);
  ::setenv("HOME", temp.path.c_str(), 1);
  // A relative XDG_DATA_HOME is ignored and the fallback is HOME/.local/share.
  EXPECT_EQ(*app_data_dir("x"), (temp.path / ".local/share/x").string());
  ::setenv("HOME", saved_home.c_str(), 1);
  if (saved_xdg) {
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

TEST(SqliteTest, NewFilesArePrivateAndSettingsApply) {
  TempDir temp;
  const std::string path = (temp.path / "a.sqlite").string();
  auto db = sqlite::Database::open(path);
  ASSERT_TRUE(db.ok()) << db.error();
  // A database file created by open gets mode 0600.
  EXPECT_EQ(mode_of(path), 0600u);
  ASSERT_TRUE(db->set_busy_timeout(3000));
  ASSERT_TRUE(db->apply_connection_settings());
  auto pragma = [&](sqlite::Sql sql) {
    auto statement = db->prepare(sql);
    EXPECT_TRUE(statement.ok());
    EXPECT_EQ(statement->step(), sqlite::Step::Row);
    return std::string(statement->column_text(0));
  };
  EXPECT_EQ(pragma("PRAGMA foreign_keys"), "1");
  // In SQLite, synchronous 2 is FULL and mmap_size 0 turns memory-mapped I/O off.
  EXPECT_EQ(pragma("PRAGMA synchronous"), "2");
  EXPECT_EQ(pragma("PRAGMA secure_delete"), "1");
  EXPECT_EQ(pragma("PRAGMA journal_mode"), "delete");
  EXPECT_EQ(pragma("PRAGMA mmap_size"), "0");
  // load_extension fails, so extension loading is off on this connection.
  EXPECT_FALSE(db->exec("SELECT load_extension('x')").ok());

  // A file that exists keeps its mode.
  const std::string other = (temp.path / "b.sqlite").string();
  std::FILE* f = std::fopen(other.c_str(), "w");
  std::fclose(f);
  ::chmod(other.c_str(), 0640);
  // open does not chmod a file that already exists; the 0640 stays.
  ASSERT_TRUE(sqlite::Database::open(other).ok());
  EXPECT_EQ(mode_of(other), 0640u);
}

TEST(SqliteTest, ADatabaseNamedByASymbolicLinkIsRefused) {
  // Refused whatever the link points at: nothing may be created or opened
  // through it, and no journal appears beside the target.
  struct Case {
    const char* name;
    const char* target;  // relative to the folder; created first when `existing`
    bool existing;
  };
  const Case cases[] = {
      {"dangling", "elsewhere.sqlite", false},
      {"to an existing database", "real.sqlite", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    const fs::path target = temp.path / c.target;
    if (c.existing) {
      // In the existing case the target is made a real database first, by opening it directly.
      ASSERT_TRUE(sqlite::Database::open(target.string()).ok());
    }
    const fs::path link = temp.path / "clock.sqlite";
    fs::create_symlink(target, link);
    auto db = sqlite::Database::open(link.string());
    ASSERT_FALSE(db.ok());
    EXPECT_NE(db.error().find("symbolic link"), std::string::npos) << db.error();
    // The dangling case must not create its target through the link.
    EXPECT_EQ(fs::exists(target), c.existing);
    // SQLite names a journal after its database with "-journal" appended, so this checks that
    // nothing was written beside the target.
    EXPECT_FALSE(fs::exists(temp.path / (std::string(c.target) + "-journal")));
  }
}

TEST(SqliteTest, AJournalIsAsPrivateAsItsDatabase) {
  TempDir temp;
  const std::string path = (temp.path / "j.sqlite").string();
  auto db = sqlite::Database::open(path);
  ASSERT_TRUE(db.ok()) << db.error();
  ASSERT_TRUE(db->apply_connection_settings());
  // BEGIN IMMEDIATE plus a write makes SQLite create the rollback journal; the delete journal mode
  // set by apply_connection_settings keeps it a separate file.
  ASSERT_TRUE(db->exec("BEGIN IMMEDIATE; CREATE TABLE t(a); INSERT INTO t VALUES(1);").ok());
  // Mid-transaction, the rollback journal holds the old pages.
  ASSERT_TRUE(fs::exists(path + "-journal"));
  EXPECT_EQ(mode_of(path + "-journal"), 0600u);
  ASSERT_TRUE(db->exec("COMMIT").ok());
  // In delete mode COMMIT removes the journal file.
  EXPECT_FALSE(fs::exists(path + "-journal"));
}

TEST(SqliteTest, NumberedParametersAndStorageClasses) {
  TempDir temp;
  auto db = sqlite::Database::open((temp.path / "c.sqlite").string());
  ASSERT_TRUE(db.ok());
  ASSERT_TRUE(db->exec("CREATE TABLE t(a, b)").ok());
  auto insert = db->prepare("INSERT INTO t(a, b) VALUES(?1, ?2)");
  ASSERT_TRUE(insert.ok());
  // The text is bound as a value, never pasted into SQL, so the quote and DROP stay data; reading
  // it back below shows the table and value unchanged.
  ASSERT_TRUE(insert->bind_text(1, "x'); DROP TABLE t; --"));
  ASSERT_TRUE(insert->bind_null(2));
  EXPECT_EQ(insert->step(), sqlite::Step::Done);
  auto select = db->prepare("SELECT a, b FROM t");
  ASSERT_TRUE(select.ok());
  ASSERT_EQ(select->step(), sqlite::Step::Row);
  EXPECT_EQ(select->column_type(0), SQLITE_TEXT);
  EXPECT_EQ(select->column_text(0), "x'); DROP TABLE t; --");
  EXPECT_EQ(select->column_type(1), SQLITE_NULL);

  EXPECT_FALSE(db->in_transaction());
  ASSERT_TRUE(db->exec("BEGIN IMMEDIATE").ok());
  EXPECT_TRUE(db->in_transaction());
  // Ends the open transaction, as in_transaction then shows.
  db->rollback_if_open();
  EXPECT_FALSE(db->in_transaction());
  ASSERT_TRUE(db->exec("PRAGMA user_version=-5").ok());
  // user_version is a signed integer, so -5 reads back as -5.
  EXPECT_EQ(*db->user_version(), -5);
}

// How many heaps glibc has, from its own report.
std::size_t heap_count() {
  char* text = nullptr;
  std::size_t size = 0;
  // open_memstream writes into a buffer it grows itself; text and size are valid only after
  // fclose.
  FILE* report = open_memstream(&text, &size);
  if (report == nullptr) return 0;
  // malloc_info writes an XML report with one "<heap nr=" element per heap.
  malloc_info(0, report);
  std::fclose(report);
  const std::string_view written(text, size);
  std::size_t count = 0;
  for (std::size_t at = written.find("<heap nr="); at != std::string_view::npos;
       at = written.find("<heap nr=", at + 1)) {
    ++count;
  }
  // The buffer belongs to the caller and is released with free.
  std::free(text);
  return count;
}

// glibc takes the settings (it refuses a block limit above 32 MiB without
// a word), freed blocks of megabytes stay in the heap for the next request,
// whichever thread freed them, and a free top beyond the bound goes back to
// the system.
TEST(HeapReuseTest, FreedMegabytesStayForTheNextRequestUpToTheBound) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizer's allocator takes no glibc settings";
#endif
#endif
  ASSERT_TRUE(keep_freed_heap_for_reuse());
  constexpr std::size_t kBlock = std::size_t{4} << 20;
  const auto allocate_and_free = [](int count) {
    std::vector<void*> blocks(static_cast<std::size_t>(count));  // before the blocks, not among them
    for (void*& block : blocks) block = std::malloc(kBlock);
    for (void* block : blocks) std::free(block);
  };
  const std::size_t mapped_before = mallinfo2().hblkhd;
  void* block = std::malloc(kBlock);
  // hblkhd counts bytes in separately mapped blocks; no change means the 4 MiB block came from the
  // heap.
  EXPECT_EQ(mallinfo2().hblkhd, mapped_before) << "a block of 4 MiB was mapped on its own";
  std::free(block);

  allocate_and_free(8);
  // fordblks is the free space kept inside the heap; at least 8 × 4 MiB = 32 MiB must still be
  // there.
  EXPECT_GE(mallinfo2().fordblks, 8 * kBlock) << "32 MiB freed went back to the system at once";
  // Four blocks more than fit under kKeptFreeHeapBytes, so the freed top exceeds the bound by at
  // least 16 MiB.
  constexpr int kBeyondTheBound = kKeptFreeHeapBytes / static_cast<int>(kBlock) + 4;
  allocate_and_free(kBeyondTheBound);
  // keepcost is the free space at the top of the heap; below the bound means the excess was handed
  // back.
  EXPECT_LT(mallinfo2().keepcost, std::size_t{kKeptFreeHeapBytes}) << "80 MiB freed stayed in the heap";

  // Another thread allocates from the same heap, so what it frees is kept
  // for any thread's next request.
  std::thread([&] { allocate_and_free(8); }).join();
  // A single heap in glibc's report means the thread allocated from the shared heap.
  EXPECT_EQ(heap_count(), 1u) << "a thread was given a heap of its own";
  EXPECT_GE(mallinfo2().fordblks, 8 * kBlock) << "a thread's 32 MiB went back to the system at once";
}

}  // namespace
}  // namespace orvane
