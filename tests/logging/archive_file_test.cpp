// An archive file read back as the page's text, and the pending export that
// decides which text may be saved.

#include "logging/archive_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fixture_file.h"
#include "logging/log_archive.h"
#include "logging/request_service.h"
#include "own_vault.h"
#include "scratch_folder.h"
#include "support/base64.h"

namespace orvane::logging {
namespace {

using namespace std::chrono_literals;
using testing::ScratchFolder;
using testing::write_file;

// The explicit length 8 keeps the magic's trailing zero, which the C-string constructor would
// drop. Three one-byte fields follow, making the header 11 bytes.
std::string header(std::uint8_t format, std::uint8_t schema, std::uint8_t parameters) {
  return std::string("ORVNLOG\0", 8) + char(format) + char(schema) + char(parameters);
}

// This only views the string's storage as unsigned bytes, so it is valid only while `text` lives.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(ArchiveFileText, SizeAndHeaderDecide) {
  const std::string good = header(1, 3, 1);
  struct Case {
    const char* name;
    std::string bytes;
    const char* answer;  // "ok" or the error
  };
  // Sizes are header plus filler: 11 + 56 = 67 is accepted and 11 + 55 = 66 is not. 11 +
  // (kMaxArchiveBytes − 11) is exactly the limit and is accepted; one byte more is refused. Only
  // schemas 2 and 3 with format 1 and parameters 1 pass.
  const Case cases[] = {
      {"67 bytes, schema 3", good + std::string(56, 'x'), "ok"},
      {"schema 2", header(1, 2, 1) + std::string(56, 'x'), "ok"},
      {"largest", good + std::string(kMaxArchiveBytes - 11, 'x'), "ok"},
      {"66 bytes with a good header", good + std::string(55, 'x'), "invalid-data"},
      {"one byte too many", good + std::string(kMaxArchiveBytes - 10, 'x'), "invalid-data"},
      {"empty", "", "invalid-data"},
      {"magic without its zero", "ORVNLOG\x01" + std::string(59, '\x01'), "invalid-data"},
      {"other magic", "orvnlog" + std::string(60, '\0'), "invalid-data"},
      {"schema 4", header(1, 4, 1) + std::string(56, 'x'), "protected-version"},
      {"schema 1", header(1, 1, 1) + std::string(56, 'x'), "protected-version"},
      {"format 2", header(2, 3, 1) + std::string(56, 'x'), "protected-version"},
      {"parameters 2", header(1, 3, 2) + std::string(56, 'x'), "protected-version"},
  };
  for (const Case& c : cases) {
    auto text = archive_file_text(bytes_of(c.bytes));
    if (std::string_view(c.answer) == "ok") {
      ASSERT_TRUE(text.ok()) << c.name << ": " << logging_error_text(text.error());
      // The text is the base64 of every input byte, header included.
      EXPECT_EQ(*text, encode_base64(bytes_of(c.bytes))) << c.name;
    } else {
      ASSERT_FALSE(text.ok()) << c.name;
      EXPECT_EQ(logging_error_text(text.error()), c.answer) << c.name;
    }
  }
}

// Each known text is turned into archive bytes, written as a file, and must come back character
// for character.
TEST(ReadArchiveFile, GivesTheTextTheArchiveWasWrittenFrom) {
  ScratchFolder folder;
  for (const Json& known : testing::known_answers()["archives"]) {
    const std::string text = known["text"];
    auto bytes = read_log_archive(text);
    ASSERT_TRUE(bytes.ok());
    const std::string path = folder.file("a.ovlog");
    write_file(path, std::string(bytes->begin(), bytes->end()));
    auto read = read_archive_file(path);
    ASSERT_TRUE(read.ok()) << known["name"];
    EXPECT_EQ(*read, text) << known["name"];
  }
}

TEST(ReadArchiveFile, WhatCannotBeReadFails) {
  ScratchFolder folder;
  const std::string fifo = folder.file("fifo.ovlog");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(folder.file("folder.ovlog"));
  // A missing path, a FIFO and a folder all fail as Failed; none of them is a readable regular
  // file.
  for (const std::string& path : {folder.file("missing.ovlog"), fifo, folder.file("folder.ovlog")}) {
    auto read = read_archive_file(path);
    ASSERT_FALSE(read.ok()) << path;
    EXPECT_EQ(read.error(), LoggingError::Failed) << path;
  }
  // kMaxArchiveBytes + 11 bytes is over the limit. That is reported as InvalidData, unlike an
  // unreadable path.
  write_file(folder.file("big.ovlog"), header(1, 3, 1) + std::string(kMaxArchiveBytes, 'x'));
  EXPECT_EQ(read_archive_file(folder.file("big.ovlog")).error(), LoggingError::InvalidData);
}

class PendingExportTest : public ::testing::Test {
 protected:
  // The default text equals the "QUJD" the cases below treat as the matching contents.
  void export_at(std::chrono::nanoseconds at, std::string text = "QUJD") {
    const testing::OwnVault own(vault);
    vault.pending_export = PendingExport{std::move(text), at};
  }
  LoggingVault vault;
};

// Taken only for the identical text while now < at + 300 s; a clock earlier than the export still
// counts. Every attempt uses the export up, so a repeat take fails.
TEST_F(PendingExportTest, OneSaveOfTheSameTextWithinTheLifetime) {
  const testing::OwnVault own(vault);
  // 1000 s leaves room for the `at - 5s` case to stay positive.
  const auto at = 1'000s;
  struct Case {
    const char* name;
    std::string contents;
    std::chrono::nanoseconds now;
    bool taken;
  };
  const Case cases[] = {
      {"at once", "QUJD", at, true},
      {"299 s later", "QUJD", at + 299s, true},
      {"just under 300 s", "QUJD", at + 300s - 1ns, true},
      {"300 s later", "QUJD", at + 300s, false},
      {"a clock before the export's", "QUJD", at - 5s, true},
      {"one character changed", "QUJE", at, false},
      {"a prefix", "QUJ", at, false},
      {"longer", "QUJDQUJD", at, false},
      {"empty", "", at, false},
  };
  for (const Case& c : cases) {
    // The export is recreated for each case because every take clears it.
    export_at(at);
    EXPECT_EQ(take_pending_export(vault, c.contents, c.now), c.taken) << c.name;
    EXPECT_FALSE(vault.pending_export.has_value()) << c.name << ": the export is used up either way";
    EXPECT_FALSE(take_pending_export(vault, "QUJD", at)) << c.name;
  }
  // With no export pending, even empty contents are refused.
  EXPECT_FALSE(take_pending_export(vault, "", at));
}

}  // namespace
}  // namespace orvane::logging
