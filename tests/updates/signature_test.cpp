// minisign signatures made by Debian's minisign at test time, checked by our
// own reader: only the prehashed form by the release key, with the version
// stated in the signed comment, over exactly these bytes.

#include <gtest/gtest.h>

#include "update_fixtures.h"
#include "updates/minisign.h"

namespace orvane::desktop_updates::testing {
namespace {

// Each test writes the fixture package into a fresh scratch folder so that sign() can put a
// .minisig beside it. verify defaults to the release key and version 2.0.1.
class ReleaseSignature : public ::testing::Test {
 protected:
  ScratchFolder folder_;
  // Declared after folder_ because members are built in declaration order, and this path needs the
  // folder to exist first.
  std::string package_ = folder_ / "Orvane-2.0.1-linux-amd64.deb";
  std::string bytes_ = read_file(fixture("Orvane-2.0.1-linux-amd64.deb"));
  void SetUp() override { write_file(package_, bytes_); }
  // Looks up the named test key with public_key and passes the signature, bytes and expected
  // version through unchanged.
  Result<void> verify(const std::string& signature, std::string_view bytes, std::string_view version = "2.0.1",
                      const std::string& key = "release") {
    return verify_release_signature(public_key(key), signature, bytes, version);
  }
};

// version_comment makes the statement the reader looks for. The second check shows it is also
// found as one tab-separated field among others.
TEST_F(ReleaseSignature, AcceptsTheReleaseKeysPrehashedSignatureStatingTheVersion) {
  const std::string signature = sign(package_, {.trusted_comment = version_comment("2.0.1")});
  auto verdict = verify(signature, bytes_);
  EXPECT_TRUE(verdict) << verdict.error();
  // The statement may sit among other fields, separated by a tab.
  EXPECT_TRUE(verify(sign(package_, {.trusted_comment = "timestamp:1\tversion:2.0.1"}), bytes_));
}

// Every row must fail. "version:2.0.01" is refused although it equals 2.0.1 as a number, so the
// stated version is matched as text. A correct signature for 0.1.2 also fails when 9.9.9 is asked
// for.
TEST_F(ReleaseSignature, RefusesEveryOtherSignature) {
  struct Case {
    std::string name;
    std::string signature;
    std::string_view version = "2.0.1";
  };
  const Case cases[] = {
      {"another key", sign(package_, {.key = "other", .trusted_comment = version_comment("2.0.1")})},
      {"no version statement", sign(package_)},
      {"another version", sign(package_, {.trusted_comment = version_comment("2.0.0")})},
      {"numerically equal but other text", sign(package_, {.trusted_comment = "version:2.0.01"})},
      {"two statements", sign(package_, {.trusted_comment = "version:2.0.1 version:2.0.1"})},
      {"legacy unhashed", sign(package_, {.trusted_comment = version_comment("2.0.1"), .legacy = true})},
      {"relabelled old release", sign(package_, {.trusted_comment = version_comment("0.1.2")}), "9.9.9"},
      {"not base64", "%%%"},
      {"empty", ""},
  };
  for (const Case& c : cases) EXPECT_FALSE(verify(c.signature, bytes_, c.version)) << c.name;
}

// Flips the lowest bit of the first, middle and last byte, then appends one byte. Any change to
// the signed bytes must fail.
TEST_F(ReleaseSignature, RefusesAFlippedBitAndAnEditedComment) {
  const std::string signature = sign(package_, {.trusted_comment = version_comment("2.0.1")});
  for (std::size_t at : {std::size_t{0}, bytes_.size() / 2, bytes_.size() - 1}) {
    std::string flipped = bytes_;
    flipped[at] ^= 0x01;
    EXPECT_FALSE(verify(signature, flipped)) << at;
  }
  EXPECT_FALSE(verify(signature, bytes_ + "x"));
  const std::string file = read_file(package_ + ".minisig");

  std::string edited = file;
  // "version:2.0.1" is 13 characters, so the edit swaps it in place. The signature still fails,
  // even though the asked version matches the edit.
  edited.replace(edited.find("version:2.0.1"), 13, "version:2.0.2");
  EXPECT_FALSE(verify(base64_of(edited), bytes_, "2.0.2"));

  // The untrusted comment is never read: a statement there counts for nothing.
  sign(package_);
  std::string moved = read_file(package_ + ".minisig");
  moved.replace(0, moved.find('\n'), "untrusted comment: version:2.0.1");
  EXPECT_FALSE(verify(base64_of(moved), bytes_));

  // CRLF line ends are the same file.
  std::string crlf;
  // Every LF becomes CRLF. The reader accepts that, but one extra line after the signature makes
  // it refuse.
  for (char c : file) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_TRUE(verify(base64_of(crlf), bytes_));
  EXPECT_FALSE(verify(base64_of(file + "extra line\n"), bytes_));
}

// Refused keys: empty, ten bytes short, missing the first line, with a third line added, or not
// base64 at all.
TEST_F(ReleaseSignature, RefusesMalformedKeys) {
  const std::string signature = sign(package_, {.trusted_comment = version_comment("2.0.1")});
  const std::string key = read_file(fixture("release.pub"));
  for (const std::string& bad : {std::string(), key.substr(0, key.size() - 10), key.substr(key.find('\n') + 1),
                                 key + "third line\n"}) {
    EXPECT_FALSE(verify_release_signature(base64_of(bad), signature, bytes_, "2.0.1")) << bad;
  }
  EXPECT_FALSE(verify_release_signature("not base64!", signature, bytes_, "2.0.1"));
}

}  // namespace
}  // namespace orvane::desktop_updates::testing
