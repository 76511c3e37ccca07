#pragma once
// What the crash writer and the crash-safety suite share: the passphrases,
// the documents the writer saves, and the lines it reports on its pipe.
// Before every step the writer reports what the row will hold if the step
// commits; after the answer, what it holds now. A kill between the two
// leaves the suite one old and one new state, and the row must be exactly
// one of them.

#include <sodium.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "log_documents.h"
#include "support/json.h"
#include "support/json_canonical.h"

namespace orvane::logging::testing {

// The two passphrases "change-secret" alternates between, and the archive's.
inline constexpr std::array<std::string_view, 2> kCrashSecrets = {"first crash passphrase",
                                                                  "second crash passphrase"};
inline constexpr std::string_view kArchiveSecret = "crash archive passphrase";

// What the writer does after "enroll" or "unlock", in turn. "restore" is
// four steps: export, a save, preview-restore, then the restore itself.
inline constexpr std::array<std::string_view, 3> kCrashOps = {"save", "change-secret", "restore"};

// The canonical text's BLAKE2b, in hex: what "the same document" means.
inline std::string document_hash(const Json& document) {
  const std::string text = to_canonical_json_text(document);
  std::array<unsigned char, 32> digest{};
  crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(text.data()),
                     text.size(), nullptr, 0);
  std::array<char, 65> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return std::string(hex.data(), 64);
}

// The next document a save writes: one more note, long enough that the
// sealed row soon spans several database pages. Notes are recorded at
// `recorded_ms`, which must lie before the clock the writer answers with.
inline Json grown_document(Json document, std::uint64_t recorded_ms) {
  Json& entries = document["entries"];
  const int number = static_cast<int>(entries.size()) + 1;
  std::string text = "note " + std::to_string(number) + " ";
  text.append(700, static_cast<char>('a' + number % 26));
  entries.push_back(note(id_of(number), recorded_ms + static_cast<std::uint64_t>(number), text));
  return document;
}

// "begin <step> <op> <writes> <expected revision> <hash if committed> <secret if committed> <changes>"
// "done <step> <op> <revision> <hash> <secret> <changes>"
// A hash of "same" stands for the document the row holds now; <changes>
// counts the calls that changed a file since the writer started.
struct StepReport {
  bool done = false;
  int step = 0;
  std::string op;
  bool writes = false;
  std::string revision;  // begin: the revision the step expects; done: the row's now
  std::string hash;
  int secret = 0;
  std::uint64_t changes = 0;  // file changes since the writer started
};

inline std::string report_line(const StepReport& report) {
  std::ostringstream line;
  if (report.done) {
    line << "done " << report.step << ' ' << report.op << ' ' << report.revision << ' ' << report.hash << ' '
         << report.secret << ' ' << report.changes << '\n';
  } else {
    line << "begin " << report.step << ' ' << report.op << ' ' << (report.writes ? 1 : 0) << ' '
         << (report.revision.empty() ? "-" : report.revision) << ' ' << report.hash << ' ' << report.secret
         << ' ' << report.changes << '\n';
  }
  return line.str();
}

// None for a line the writer cannot have written.
inline std::optional<StepReport> parse_report_line(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string word; in >> word;) words.push_back(word);
  auto number = [](const std::string& text, auto& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
  };
  StepReport report;
  if (words.size() == 7 && words[0] == "done") {
    report.done = true;
    report.op = words[2];
    report.revision = words[3];
    report.hash = words[4];
    if (number(words[1], report.step) && number(words[5], report.secret) && number(words[6], report.changes)) {
      return report;
    }
  } else if (words.size() == 8 && words[0] == "begin" && (words[3] == "0" || words[3] == "1")) {
    report.op = words[2];
    report.writes = words[3] == "1";
    report.revision = words[4] == "-" ? "" : words[4];
    report.hash = words[5];
    if (number(words[1], report.step) && number(words[6], report.secret) && number(words[7], report.changes)) {
      return report;
    }
  }
  return std::nullopt;
}

}  // namespace orvane::logging::testing
