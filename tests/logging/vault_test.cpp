// The vault's file, first row and header checks against real records.sqlite files.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "logging/record_id.h"
#include "logging/vault_header.h"
#include "logging/vault_setup.h"
#include "own_vault.h"

namespace orvane::logging {
namespace {

namespace fs = std::filesystem;

struct VaultTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvane-vault-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string data_dir() const { return (dir / "app").string(); }
  std::string records_path() const { return data_dir() + "/logging/records.sqlite"; }
  sqlite::Database raw() {
    fs::create_directories(data_dir() + "/logging");
    auto db = sqlite::Database::open(records_path());
    EXPECT_TRUE(db.ok());
    return std::move(*db);
  }
  static std::string query_text(sqlite::Database& db, sqlite::Sql sql) {
    auto select = db.prepare(sql);
    if (!select || select->step() != sqlite::Step::Row) return "<none>";
    return std::string(select->column_text(0));
  }
  std::string file_bytes() {
    std::ifstream in(records_path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST(RecordIdTest, RandomHyphenatedTexts) {
  const std::regex layout("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
  auto a = new_record_id();
  auto b = new_record_id();
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_TRUE(std::regex_match(*a, layout));
  EXPECT_NE(*a, *b);
}

TEST_F(VaultTest, FirstStartWritesTheOffRow) {
  auto vault = open_vault("app.orvane.desktop", data_dir());
  ASSERT_TRUE(vault.has_value());
  const testing::OwnVault own(*vault);
  struct stat info {};
  ASSERT_EQ(::stat((data_dir() + "/logging").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(records_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  EXPECT_EQ(*vault->connection.user_version(), 1);
  auto row = vault->connection.prepare(
      "SELECT id, format, revision, epoch, salt IS NULL AND nonce IS NULL AND ciphertext IS NULL "
      "FROM record_vault");
  ASSERT_EQ(row->step(), sqlite::Step::Row);
  EXPECT_EQ(row->column_int64(0), 1);
  EXPECT_EQ(row->column_int64(1), 1);
  EXPECT_EQ(row->column_text(2).size(), 36u);
  EXPECT_EQ(row->column_text(3).size(), 36u);
  EXPECT_NE(row->column_text(2), row->column_text(3));
  EXPECT_EQ(row->column_int64(4), 1);
  EXPECT_EQ(row->step(), sqlite::Step::Done);
  EXPECT_GT(vault->last_seen_ms, 0u);
  row = sqlite::Statement();

  auto header = read_vault_header(vault->connection);
  ASSERT_TRUE(header.ok());
  EXPECT_FALSE(header->payload.has_value());
  vault.reset();
  EXPECT_TRUE(open_vault("app.orvane.desktop", data_dir()).has_value());  // a second start reads it
}

TEST_F(VaultTest, AnotherIdentifierNeverCreatesTheFolder) {
  EXPECT_FALSE(open_vault("app.orvane.desktop.dev", data_dir()).has_value());
  EXPECT_FALSE(fs::exists(data_dir() + "/logging"));
  EXPECT_FALSE(open_vault("app.orvane.desktop", orvane::Result<std::string>(fail("unavailable"))).has_value());
}

TEST_F(VaultTest, ANewerLayoutIsLeftUntouched) {
  { ASSERT_TRUE(raw().exec("CREATE TABLE other(x); PRAGMA user_version=2;").ok()); }
  const std::string before = file_bytes();
  EXPECT_FALSE(open_vault("app.orvane.desktop", data_dir()).has_value());
  EXPECT_EQ(file_bytes(), before);
}

TEST_F(VaultTest, AnExistingTableAtVersion0RollsBack) {
  { ASSERT_TRUE(raw().exec("CREATE TABLE record_vault(x)").ok()); }
  EXPECT_FALSE(open_vault("app.orvane.desktop", data_dir()).has_value());
  auto db = raw();
  EXPECT_EQ(*db.user_version(), 0);
  auto count = db.prepare("SELECT count(*) FROM record_vault");
  ASSERT_EQ(count->step(), sqlite::Step::Row);
  EXPECT_EQ(count->column_int64(0), 0);
}

TEST_F(VaultTest, HeaderChecks) {
  ASSERT_TRUE(open_vault("app.orvane.desktop", data_dir()).has_value());
  struct Case {
    const char* name;
    sqlite::Sql change;
    const char* expected;  // "" = header with payload, "off" = header without
  };
  const Case cases[] = {
      {"off row", "SELECT 1", "off"},
      {"version 0", "PRAGMA user_version=0", "protected-version"},
      {"version 2", "PRAGMA user_version=2", "protected-version"},
      {"version negative", "PRAGMA user_version=-1", "failed"},
      {"format 2", "UPDATE record_vault SET format=2", "protected-version"},
      {"format past u32", "UPDATE record_vault SET format=4294967296", "failed"},
      {"format a fraction", "UPDATE record_vault SET format=1.5", "failed"},
      {"revision 35 bytes", "UPDATE record_vault SET revision=substr(revision,2)", "invalid-data"},
      {"revision 37 bytes", "UPDATE record_vault SET revision=revision||'0'", "invalid-data"},
      {"revision 35 bytes and a NUL", "UPDATE record_vault SET revision=substr(revision,2)||char(0)", "off"},
      {"revision with a NUL inside", "UPDATE record_vault SET revision=substr(revision,1,10)||char(0)||substr(revision,12)", "off"},
      {"epoch 36 bytes and a NUL", "UPDATE record_vault SET epoch=epoch||char(0)", "invalid-data"},
      {"epoch a BLOB", "UPDATE record_vault SET epoch=zeroblob(36)", "failed"},
      {"no row", "DELETE FROM record_vault", "failed"},
      {"salt NULL, nonce set", "UPDATE record_vault SET nonce=zeroblob(24)", "invalid-data"},
      {"payload", "UPDATE record_vault SET salt=zeroblob(16), nonce=zeroblob(24), ciphertext=zeroblob(16)", ""},
      {"ciphertext 15 bytes", "UPDATE record_vault SET salt=zeroblob(16), nonce=zeroblob(24), ciphertext=zeroblob(15)", "invalid-data"},
      {"ciphertext at the limit", "UPDATE record_vault SET salt=zeroblob(16), nonce=zeroblob(24), ciphertext=zeroblob(33554448)", ""},
      {"ciphertext past the limit", "UPDATE record_vault SET salt=zeroblob(16), nonce=zeroblob(24), ciphertext=zeroblob(33554449)", "invalid-data"},
      {"salt 15 bytes", "UPDATE record_vault SET salt=zeroblob(15), nonce=zeroblob(24), ciphertext=zeroblob(16)", "invalid-data"},
      {"nonce missing", "UPDATE record_vault SET salt=zeroblob(16), ciphertext=zeroblob(16)", "invalid-data"},
      {"salt as 16 characters of text", "UPDATE record_vault SET salt='0123456789abcdef', nonce=zeroblob(24), ciphertext=zeroblob(16)", "failed"},
      {"nonce as 24 characters of text", "UPDATE record_vault SET salt=zeroblob(16), nonce='0123456789abcdef01234567', ciphertext=zeroblob(16)", "failed"},
      {"ciphertext as 16 characters of text", "UPDATE record_vault SET salt=zeroblob(16), nonce=zeroblob(24), ciphertext='0123456789abcdef'", "failed"},
  };
  for (const Case& c : cases) {
    fs::remove(records_path());
    ASSERT_TRUE(open_vault("app.orvane.desktop", data_dir()).has_value());
    auto db = raw();
    ASSERT_TRUE(db.exec(c.change).ok()) << c.name;
    auto header = read_vault_header(db);
    // The summary, which loads no payload, answers as the whole header does.
    auto summary = read_vault_summary(db);
    const std::string expected = c.expected;
    if (expected == "off" || expected.empty()) {
      ASSERT_TRUE(header.ok()) << c.name << ": " << logging_error_text(header.error());
      EXPECT_EQ(header->payload.has_value(), expected.empty()) << c.name;
      // Read whole, past any NUL byte.
      EXPECT_EQ(header->revision, query_text(db, "SELECT revision FROM record_vault")) << c.name;
      ASSERT_TRUE(summary.ok()) << c.name << ": " << logging_error_text(summary.error());
      EXPECT_EQ(summary->holds_payload, expected.empty()) << c.name;
      EXPECT_EQ(summary->revision, header->revision) << c.name;
      EXPECT_EQ(summary->epoch, header->epoch) << c.name;
    } else {
      ASSERT_FALSE(header.ok()) << c.name;
      EXPECT_EQ(logging_error_text(header.error()), expected) << c.name;
      ASSERT_FALSE(summary.ok()) << c.name;
      EXPECT_EQ(logging_error_text(summary.error()), expected) << c.name;
    }
  }
}

}  // namespace
}  // namespace orvane::logging
