// Prints what the program's own code makes, for known_answers.py to open
// with independent tools: an archive, a sealed vault payload, a key, the
// archive converted from a legacy history backup, and share cards.

#include <cstdio>

#include "fixture_file.h"
#include "scratch_folder.h"
#include "log_documents.h"
#include "logging/legacy_history.h"
#include "logging/log_archive.h"
#include "logging/record_id.h"
#include "logging/share_card.h"
#include "logging/vault_payload.h"
#include "support/json_canonical.h"

using namespace orvane;
using namespace orvane::logging;

int main() {
  const std::string passphrase = "correct horse battery staple";
  Json document = testing::empty_document(3);
  // The note's text holds escaped multi-byte UTF-8, so the outside tools must match the program on
  // non-ASCII bytes.
  document["entries"].push_back(testing::note(testing::id_of(1), 1'000, "caf\xC3\xA9 \xF0\x9F\x8D\xB5"));
  document["dailyLogs"].push_back(testing::daily_log(testing::id_of(2), "2024-05-01", "Europe/Paris",
                                                     testing::parse(R"({"value":71.25,"unit":"kg"})")));

  auto archive = write_log_archive(document, passphrase);
  LogSalt salt{};
  auto revision = new_record_id();
  // The salt is random, so the sealed payload differs on every run; the output carries the sealed
  // salt and nonce so that it can still be opened.
  if (!archive || !revision || !fill_random(salt)) return 1;
  auto key = derive_log_key(passphrase, salt);
  if (!key) return 1;
  auto sealed = seal_log_document(document, *revision, salt, *key);
  // The reference argon2 command takes its salt as text.
  const std::string text_salt = "orvane-salt-0001";
  // The span has a fixed extent of kLogSaltBytes but is built from 16 bytes of the text, so the
  // two must be equal.
  auto text_key = derive_log_key(passphrase, std::span<const std::uint8_t, kLogSaltBytes>(
                                                 reinterpret_cast<const std::uint8_t*>(text_salt.data()), 16));
  if (!sealed || !text_key) return 1;

  Json out = Json::object();
  out["document"] = to_canonical_json_text(document);
  out["archive"] = *archive;
  out["vault"] = Json::object();
  out["vault"]["revision"] = *revision;
  out["vault"]["salt"] = testing::to_hex(sealed->salt);
  out["vault"]["nonce"] = testing::to_hex(sealed->nonce);
  out["vault"]["ciphertext"] = testing::to_hex(sealed->ciphertext);
  out["key"] = Json::object();
  out["key"]["passphrase"] = passphrase;
  out["key"]["salt"] = text_salt;
  out["key"]["key"] = testing::to_hex(text_key->bytes());
  // ORVANE_LOGGING_FIXTURES comes from the build; the path is printed too, so the reader converts
  // the same backup.
  const std::string backup_path = std::string(ORVANE_LOGGING_FIXTURES) + "/legacy/history.json";
  auto legacy = convert_legacy_history(testing::read_file(backup_path), passphrase);
  if (!legacy) return 1;
  out["legacy"] = Json::object();
  out["legacy"]["backup"] = backup_path;
  out["legacy"]["archive"] = *legacy;
  out["cards"] = Json::array();
  // Four cases: no duration, zero, 90,061,000 ms (one day, one hour, one minute and one second)
  // and the maximum; an absent duration is written as JSON null.
  for (const std::optional<std::uint64_t> duration :
       {std::optional<std::uint64_t>(), std::optional<std::uint64_t>(0), std::optional<std::uint64_t>(90'061'000),
        std::optional<std::uint64_t>(kMaxShareDurationMs)}) {
    out["cards"].push_back(Json{{"durationMs", duration ? Json(*duration) : Json(nullptr)},
                                {"svg", render_share_card(Selection{duration})}});
  }
  std::puts(to_json_text(out).c_str());
  return 0;
}
