// Request texts as the page sends them: every op's form, every way a member
// can be wrong, what may follow the object, and the length the longest
// request can reach.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "log_documents.h"
#include "logging/log_archive.h"
#include "logging/log_key.h"
#include "logging/request_wire.h"
#include "support/base64.h"

namespace orvane::logging {
namespace {

// Checks how the page's logging request texts are decoded and admitted. op_forms lists each op
// with the variant alternative it must decode to and its members in order, each with a valid JSON
// value and a value of the wrong kind. request_text assembles an object text from those pieces,
// and valid_members picks the valid values. The tests call decode_logging_request for parsing
// alone, admit_logging_request for the window label and length, and read_logging_request for both.
// The length tests build the longest request exactly, so the request limit stays tied to the
// archive and passphrase limits.
const std::string kRevision = "0123abcd-0123-4567-89ab-0123456789ab";
const std::string kLease = "5b1f0e4c-2d7a-4c3e-9f10-8a6b4d2c1e0f";
using testing::kPassphrase;

// A literal with the NUL bytes it holds.
template <std::size_t N>
std::string with_nul(const char (&literal)[N]) {
  // N counts the literal's terminating NUL, so N - 1 keeps every byte before it, embedded NULs
  // included; building the string from the pointer alone would stop at the first NUL.
  return std::string(literal, N - 1);
}

// A member of an op with a valid value and a value of another kind.
struct Member {
  std::string name;
  std::string valid;
  // A non-empty wrong value is tried together with null in EveryMemberRuleAnswersInvalidData; an
  // empty one skips both.
  std::string wrong;  // empty: every kind is valid
};

struct OpForm {
  std::string op;
  // The position of the decoded alternative in the request variant, which must also be the op's
  // position in kRequestOps.
  std::size_t index;
  std::vector<Member> members;
};

Member text_member(const std::string& name, const std::string& value) {
  // The value is wrapped in quotes without escaping, so it must hold no quote or backslash; the
  // number 1 is the wrong kind for every text member.
  return {name, "\"" + value + "\"", "1"};
}

// Built once on first call; tests reach forms by position (3 save, 7 change-secret, 10
// preview-restore), so reordering the entries breaks MembersArriveInTheirFields. Records has no
// wrong value because every JSON kind is valid for it.
const std::vector<OpForm>& op_forms() {
  static const std::vector<OpForm> forms = {
      {"status", 0, {}},
      {"enroll", 1,
       {text_member("expected", kRevision), text_member("secret", kPassphrase),
        {"consent", "true", "\"true\""}}},
      {"unlock", 2, {text_member("expected", kRevision), text_member("secret", kPassphrase)}},
      {"save", 3,
       {text_member("expected", kRevision), text_member("lease", kLease),
        {"records", R"({"schemaVersion":3,"entries":[]})", ""}}},
      {"delete", 4, {text_member("expected", kRevision), text_member("lease", kLease)}},
      {"lock", 5, {}},
      {"touch", 6, {text_member("lease", kLease)}},
      {"change-secret", 7,
       {text_member("expected", kRevision), text_member("lease", kLease),
        text_member("old", kPassphrase), text_member("secret", "another long passphrase")}},
      {"forget", 8, {text_member("expected", kRevision), text_member("confirmation", "ZGBQXY HLIYT PVUN")}},
      {"export", 9,
       {text_member("expected", kRevision), text_member("lease", kLease),
        text_member("secret", kPassphrase)}},
      {"preview-restore", 10,
       {text_member("expected", kRevision), text_member("lease", kLease),
        text_member("secret", kPassphrase), text_member("backup", "T1JWTkxPRwA=")}},
      {"restore", 11,
       {text_member("expected", kRevision), text_member("lease", kLease),
        text_member("token", "9d3c1a2b-4e5f-4a6b-8c7d-0e1f2a3b4c5d")}},
  };
  return forms;
}

// The op's object with its members as given, in order.
std::string request_text(const std::string& op, const std::vector<std::pair<std::string, std::string>>& members) {
  // Member values are pasted in raw, so callers pass already-encoded JSON with its quotes; only op
  // is quoted here. For example, touch with lease "\"l\"" gives {"op":"touch","lease":"l"}.
  std::string text = "{\"op\":\"" + op + "\"";
  for (const auto& [name, value] : members) text += ",\"" + name + "\":" + value;
  return text + "}";
}

std::vector<std::pair<std::string, std::string>> valid_members(const OpForm& form) {
  std::vector<std::pair<std::string, std::string>> members;
  // Keeps the table order, which the mistyping loop relies on when it matches valid[i] to
  // form.members[i].
  for (const Member& m : form.members) members.emplace_back(m.name, m.valid);
  return members;
}

TEST(RequestWire, EveryOpInItsValidFormDecodesToItsAlternative) {
  for (const OpForm& form : op_forms()) {
    SCOPED_TRACE(form.op);
    auto request = decode_logging_request(request_text(form.op, valid_members(form)));
    ASSERT_TRUE(request.ok()) << logging_error_text(request.error());
    EXPECT_EQ(request->index(), form.index);
    // Checks that the op-name table agrees with the variant index, not only that decoding picked
    // that index.
    EXPECT_EQ(kRequestOps[form.index], form.op);
  }
}

TEST(RequestWire, MemberOrderDoesNotMatter) {
  // The op comes last and the members are shuffled, and consent is false, so neither position nor
  // a true value is required.
  auto request = decode_logging_request(
      R"({"secret":"correct horse battery staple","consent":false,"expected":"r","op":"enroll"})");
  ASSERT_TRUE(request.ok()) << logging_error_text(request.error());
  const auto& enroll = std::get<Enroll>(*request);
  EXPECT_EQ(enroll.expected, "r");
  EXPECT_EQ(as_text(enroll.secret), kPassphrase);
  EXPECT_FALSE(enroll.consent);
}

TEST(RequestWire, MembersArriveInTheirFields) {
  auto change = decode_logging_request(
      request_text("change-secret", valid_members(op_forms()[7])));
  ASSERT_TRUE(change.ok());
  const auto& c = std::get<ChangeSecret>(*change);
  EXPECT_EQ(c.expected, kRevision);
  EXPECT_EQ(c.lease, kLease);
  EXPECT_EQ(as_text(c.old), kPassphrase);
  EXPECT_EQ(as_text(c.secret), "another long passphrase");

  auto save = decode_logging_request(request_text("save", valid_members(op_forms()[3])));
  ASSERT_TRUE(save.ok());
  // Records is compared as parsed Json, so spacing in the text does not matter.
  EXPECT_EQ(std::get<Save>(*save).records, Json::parse(R"({"schemaVersion":3,"entries":[]})"));

  auto restore = decode_logging_request(request_text("preview-restore", valid_members(op_forms()[10])));
  ASSERT_TRUE(restore.ok());
  EXPECT_EQ(std::get<PreviewRestore>(*restore).backup, "T1JWTkxPRwA=");
  EXPECT_EQ(as_text(std::get<PreviewRestore>(*restore).secret), kPassphrase);
}

TEST(RequestWire, RecordsMayBeAnyValue) {
  // One value of each JSON kind: null, number, string, array, boolean and object.
  for (const std::string_view records : {"null", "1", "\"x\"", "[]", "false", "{}"}) {
    SCOPED_TRACE(records);
    auto request = decode_logging_request(
        request_text("save", {{"expected", "\"r\""}, {"lease", "\"l\""}, {"records", std::string(records)}}));
    ASSERT_TRUE(request.ok()) << logging_error_text(request.error());
    EXPECT_EQ(std::get<Save>(*request).records, Json::parse(records));
  }
}

// Every member of every op dropped, repeated, given the wrong kind, and an
// undefined member added.
TEST(RequestWire, EveryMemberRuleAnswersInvalidData) {
  for (const OpForm& form : op_forms()) {
    const auto valid = valid_members(form);
    // Each case pairs a trace label with a request text. For touch, with one member, the cases are
    // extra, op repeated, lease missing, lease repeated, lease as 1 and lease as null: six.
    std::vector<std::pair<std::string, std::string>> cases;
    auto extra = valid;
    extra.emplace_back("extra", "1");
    cases.emplace_back("an undefined member", request_text(form.op, extra));
    auto repeated_op = valid;
    // The valid object already starts with op, so this appends a second op member with the same
    // value.
    repeated_op.emplace_back("op", "\"" + form.op + "\"");
    cases.emplace_back("op repeated", request_text(form.op, repeated_op));
    for (std::size_t i = 0; i < valid.size(); ++i) {
      auto missing = valid;
      // Iterator arithmetic takes the signed difference type, hence the cast from the unsigned
      // index.
      missing.erase(missing.begin() + static_cast<std::ptrdiff_t>(i));
      cases.emplace_back(valid[i].first + " missing", request_text(form.op, missing));
      auto repeated = valid;
      repeated.push_back(valid[i]);
      cases.emplace_back(valid[i].first + " repeated", request_text(form.op, repeated));
      if (!form.members[i].wrong.empty()) {
        // Every member that has a wrong kind is also tried as null, so null is never accepted in
        // its place.
        for (const std::string& wrong : {form.members[i].wrong, std::string("null")}) {
          auto mistyped = valid;
          mistyped[i].second = wrong;
          cases.emplace_back(valid[i].first + " as " + wrong, request_text(form.op, mistyped));
        }
      }
    }
    for (const auto& [why, text] : cases) {
      SCOPED_TRACE(form.op + ": " + why);
      auto request = decode_logging_request(text);
      // ASSERT ends the whole test at the first case that decodes, because the later checks need
      // an error.
      ASSERT_FALSE(request.ok());
      EXPECT_EQ(request.error(), LoggingError::InvalidData);
    }
  }
}

TEST(RequestWire, TextsThatAreNoRequestAnswerInvalidData) {
  // decode_logging_request is called directly, with no admission step, so every case must answer
  // InvalidData rather than Denied.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"only white space", " \n"},
      {"malformed", "{\"op\":\"status\""},
      {"an array", "[\"status\"]"},
      {"a string", "\"status\""},
      {"no op", "{}"},
      {"op not a string", "{\"op\":0}"},
      {"op null", "{\"op\":null}"},
      {"op in other letter case", "{\"op\":\"Status\"}"},
      {"op unknown", "{\"op\":\"open\"}"},
      {"op with a trailing space", "{\"op\":\"lock \"}"},
      {"another character after the object", "{\"op\":\"status\"}x"},
      {"a second object after it", "{\"op\":\"status\"}{}"},
      {"a form feed after it", "{\"op\":\"status\"}\f"},
      {"a NUL byte after it", with_nul("{\"op\":\"status\"}\0")},
      {"a NUL byte before it", with_nul("\0{\"op\":\"status\"}")},
      {"a raw NUL byte in a passphrase",
       with_nul("{\"op\":\"unlock\",\"expected\":\"r\",\"secret\":\"a\0b\"}")},
      {"a NUL byte in the op", with_nul("{\"op\":\"status\0\"}")},
      {"an escaped NUL in the op", "{\"op\":\"status\\u0000\"}"},
      {"a byte-order mark", "\xEF\xBB\xBF{\"op\":\"status\"}"},
      {"unlock without secret", "{\"op\":\"unlock\",\"expected\":\"r\"}"},
      {"consent as a text", R"({"op":"enroll","expected":"r","secret":"s","consent":"true"})"},
      {"consent as a number", R"({"op":"enroll","expected":"r","secret":"s","consent":1})"},
      {"status with a member", R"({"op":"status","expected":"r"})"},
      {"lock with a member", R"({"op":"lock","lease":"l"})"},
      {"nesting past the cap in records",
       R"({"op":"save","expected":"r","lease":"l","records":)" + std::string(100, '[') +
           std::string(100, ']') + "}"},
  };
  for (const auto& [why, text] : cases) {
    SCOPED_TRACE(why);
    auto request = decode_logging_request(text);
    ASSERT_FALSE(request.ok());
    EXPECT_EQ(request.error(), LoggingError::InvalidData);
  }
}

TEST(RequestWire, WhiteSpaceAroundTheObjectIsAccepted) {
  // Space, tab, CR and LF around the object are accepted, while a form feed after it is rejected
  // in the test above.
  for (const std::string_view text : {"{\"op\":\"status\"}\n  ", " \t\r\n{\"op\":\"status\"}",
                                 "{ \"op\" : \"status\" }\r\n"}) {
    auto request = decode_logging_request(text);
    ASSERT_TRUE(request.ok()) << logging_error_text(request.error());
    EXPECT_TRUE(std::holds_alternative<Status>(*request));
  }
}

// An escaped NUL is a character of the passphrase like any other; whether it
// may be used is the passphrase rule's question.
TEST(RequestWire, AnEscapedNulStaysInThePassphrase) {
  // The raw string passes the six-character escape through to the decoder, unlike the raw NUL byte
  // that the previous test rejects.
  auto request = decode_logging_request(R"({"op":"unlock","expected":"r","secret":"a\u0000b"})");
  ASSERT_TRUE(request.ok()) << logging_error_text(request.error());
  // The explicit length 3 keeps the NUL inside the expected view.
  EXPECT_EQ(as_text(std::get<Unlock>(*request).secret), std::string_view("a\0b", 3));
}

TEST(RequestWire, OnlyWindowMainIsHeard) {
  // Empty, other letter case, a trailing space, another name and a trailing NUL are all denied;
  // the length 2 is well within the limit, so only the label can cause the denial.
  for (const std::string& label : std::vector<std::string>{"", "Main", "main ", "settings", with_nul("main\0")}) {
    SCOPED_TRACE(label);
    auto admitted = admit_logging_request(label, 2);
    ASSERT_FALSE(admitted.ok());
    EXPECT_EQ(admitted.error(), LoggingError::Denied);
  }
  EXPECT_TRUE(admit_logging_request("main", 2).ok());
}

TEST(RequestWire, TheLengthLimitLeavesRoomForTheEnvelope) {
  // The limit is inclusive: exactly kMaxRequestTextBytes is admitted and one byte more is denied.
  EXPECT_TRUE(admit_logging_request("main", kMaxRequestTextBytes).ok());
  auto over = admit_logging_request("main", kMaxRequestTextBytes + 1);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), LoggingError::Denied);
  // The request must allow more than the archive text alone, leaving room for the other members
  // and the object around them.
  EXPECT_GT(kMaxRequestTextBytes, kMaxArchiveTextBytes);
}

TEST(RequestWire, AnOverlongTextIsDeniedBeforeItIsDecoded) {
  // Not JSON at all: "denied" shows that it was never parsed.
  auto request = read_logging_request("main", std::string(kMaxRequestTextBytes + 1, 'x'));
  ASSERT_FALSE(request.ok());
  EXPECT_EQ(request.error(), LoggingError::Denied);
  auto other_window = read_logging_request("settings", R"({"op":"status"})");
  ASSERT_FALSE(other_window.ok());
  EXPECT_EQ(other_window.error(), LoggingError::Denied);
  auto bad = read_logging_request("main", "{\"op\":\"status\"}x");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), LoggingError::InvalidData);
}

// The largest archive the program writes, in a request whose every other
// member is as long as it can be: the longest passphrase, each byte escaped.
TEST(RequestWire, ThePreviewOfALargestArchiveIsHeard) {
  // A zero-filled archive of the largest size, with the header bytes copied over its start.
  std::vector<std::uint8_t> archive(kMaxArchiveBytes, 0);
  // The explicit length 11 keeps the embedded NUL byte in the header.
  const std::string header("ORVNLOG\0\x01\x03\x01", 11);
  std::copy(header.begin(), header.end(), archive.begin());
  const std::string backup = encode_base64(archive);
  // Ties the base64 length of the largest archive to the archive text limit.
  ASSERT_EQ(backup.size(), kMaxArchiveTextBytes);

  std::string secret;
  for (std::size_t i = 0; i < kMaxPassphraseBytes; ++i) secret += "\\u0001";
  const std::string text = request_text(
      "preview-restore", {{"expected", "\"" + kRevision + "\""},
                          {"lease", "\"" + kLease + "\""},
                          {"secret", "\"" + secret + "\""},
                          {"backup", "\"" + backup + "\""}});
  // The limit equals this exact request. Changing a member limit, a member name, or the revision
  // or lease length changes whether this holds.
  EXPECT_EQ(text.size(), kMaxRequestTextBytes);

  auto request = read_logging_request("main", text);
  ASSERT_TRUE(request.ok()) << logging_error_text(request.error());
  const auto& preview = std::get<PreviewRestore>(*request);
  EXPECT_EQ(preview.secret.size(), kMaxPassphraseBytes);
  // The decoded backup must still be accepted by the archive reader, so the archive survives the
  // trip through the request.
  EXPECT_TRUE(read_log_archive(preview.backup).ok());
}

// The request's length allowance widens no member's own limit: the archive
// text and the passphrase are still held to theirs when they are used.
TEST(RequestWire, MembersKeepTheirOwnLimits) {
  // Four characters past the archive text limit, one more base64 group, still well inside the
  // request limit.
  const std::string backup(kMaxArchiveTextBytes + 4, 'A');
  const std::string secret(kMaxPassphraseBytes + 1, 'p');
  const std::string text = request_text(
      "preview-restore", {{"expected", "\"r\""},
                          {"lease", "\"l\""},
                          {"secret", "\"" + secret + "\""},
                          {"backup", "\"" + backup + "\""}});
  auto request = read_logging_request("main", text);
  // Decoding succeeds although both members are over their own limits, so those limits are checked
  // only when the values are used.
  ASSERT_TRUE(request.ok()) << logging_error_text(request.error());
  const auto& preview = std::get<PreviewRestore>(*request);
  auto archive = read_log_archive(preview.backup);
  ASSERT_FALSE(archive.ok());
  EXPECT_EQ(archive.error(), LoggingError::InvalidData);
  // One byte over kMaxPassphraseBytes is refused by the passphrase rule.
  EXPECT_FALSE(passphrase_acceptable(as_text(preview.secret)));
}

TEST(RequestWire, ErrorTextsInTheirOrder) {
  const std::vector<std::string_view> texts = {"unavailable", "failed", "invalid-data", "protected-version",
                                               "locked", "conflict", "authentication", "denied"};
  for (std::size_t code = 0; code < texts.size(); ++code) {
    // Casts the codes 0 to 7 to LoggingError, so this holds only while the enumerators are
    // numbered consecutively from zero in this order.
    EXPECT_EQ(logging_error_text(static_cast<LoggingError>(code)), texts[code]);
  }
}

}  // namespace
}  // namespace orvane::logging
