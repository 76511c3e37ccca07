// The private log's file commands through the page's road: the archive's
// save and open dialogs, the legacy conversion and the share card, with the
// scripted dialogs of the headless shell and real files.

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "app_fixture.h"
#include "logging/log_archive.h"
#include "logging/share_card.h"
#include "shell/command_gate.h"
#include "support/clocks.h"
#include "support/json.h"

namespace orvane::app {
namespace {

using namespace orvane::app::testing;

// Passphrase for the archive alone: export seals with it and preview opens with it, apart from the
// fixture's kPassphrase that enrols the log. At 1002 an eleven-character secret is refused while
// this one is accepted.
constexpr char kArchiveSecret[] = "the archive's own passphrase";

// Reads a whole file as raw bytes; a file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes through a temporary stream that truncates the file and closes at the end of the
// statement; a failed write is not reported.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs the program's page commands against the headless shell's scripted dialogs and real files
// under root_.
class LoggingFilesTest : public AppFixture {
 protected:
  // An ASSERT in SetUp stops the test before its body, so no test runs on a program that failed to
  // prepare.
  void SetUp() override {
    start();
    ASSERT_TRUE(prepared_.ok());
  }

  std::string path(const std::string& name) const { return (root_ / name).string(); }

  // Sends a logging request as the page does, as JSON text under "request". A refused answer is
  // recorded as a failure, but its value is still returned, so the caller reads on.
  Json request(const Json& body) {
    shell::Answer answer = call("logging_request", Json{{"request", to_json_text(body)}});
    EXPECT_TRUE(answer.ok) << to_json_text(body) << " → " << answer.error;
    return answer.value;
  }
  // Enrol must name the current revision, so status is asked first; the reply is the open log
  // whose revision and lease later requests carry.
  Json enroll() {
    const Json status = request({{"op", "status"}});
    return request({{"op", "enroll"}, {"expected", status["revision"]}, {"secret", kPassphrase}, {"consent", true}});
  }
  // The archive text of an export, now pending for one save.
  std::string export_archive(const Json& unlocked) {
    // The reply's "backup" text becomes the one pending export, and a save must send exactly this
    // text.
    const Json exported = request({{"op", "export"}, {"expected", unlocked["revision"]},
                                   {"lease", unlocked["lease"]}, {"secret", kArchiveSecret}});
    return exported["backup"];
  }
  shell::Answer save(const std::string& contents) {
    return call("logging_save_backup", Json{{"contents", contents}});
  }
  // Queues the path the next dialog answers with; nullopt is a cancel. The tests show that a
  // dialog with nothing queued answers as cancelled too.
  void choose(std::optional<std::string> path) { shell().dialogs().answers.push_back(std::move(path)); }
  std::size_t dialogs_shown() { return shell().dialogs().shown.size(); }
  // Each "logging-invalidated" event adds one, since a bool converts to 0 or 1.
  std::size_t invalidations() {
    std::size_t count = 0;
    for (const auto& event : shell().emitted()) count += event.event == "logging-invalidated";
    return count;
  }

  // Straight to the dispatcher, past the permission tables, as a page of
  // window `label` would arrive if a window were granted the command.
  shell::Answer dispatch(const std::string& key, const Json& args, const std::string& label = "main") {
    // Shared between the responder and the wait loop: the responder may fill it from another
    // thread, hence the mutex, and the shared_ptr keeps it alive if an answer arrives after the
    // deadline.
    struct Slot {
      Mutex mutex;
      std::optional<shell::Answer> answer ORVANE_GUARDED_BY(mutex);
    };
    auto slot = std::make_shared<Slot>();
    shell::Invocation invocation{key, args, shell::Responder([slot](shell::Answer answer) {
                                   MutexLock lock(slot->mutex);
                                   slot->answer = std::move(answer);
                                 }),
                                 label};
    // The call must accept the invocation; its answer comes later through the responder.
    EXPECT_TRUE(dispatch_command(context_, invocation));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Pumps the shell so work queued for it, such as a dialog, runs, then polls for the answer
    // every millisecond for up to 60 seconds.
    while (std::chrono::steady_clock::now() < deadline) {
      shell().pump();
      {
        MutexLock lock(slot->mutex);
        if (slot->answer) return std::move(*slot->answer);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << key << " did not answer";
    // A default Answer, after the failure is recorded.
    return {};
  }

  // A settings backup with history: the fixture's settings, `sessions` ended
  // in the last days.
  std::string history_backup(std::size_t sessions) {
    // The fixture must hold at least one session, which is copied `sessions` times with new ids
    // and times.
    const std::string fixture = read_file(std::string(ORVANE_LOGGING_FIXTURES) + "/legacy/history.json");
    Json backup = *parse_json_strict(fixture);
    const std::uint64_t now = now_ms();
    backup["createdAtMs"] = now - 1000;
    Json list = Json::array();
    for (std::size_t i = 0; i < sessions; ++i) {
      Json session = backup["sessions"][0];
      char id[64];
      // The index plus one in eight hex digits: copy 0 gets id
      // 00000001-0000-4000-8000-000000000000.
      std::snprintf(id, sizeof id, "%08zx-0000-4000-8000-000000000000", i + 1);
      session["id"] = id;
      // Each copy spans one day. With 3 sessions, copy 0 runs from 4 days ago to 3 days ago and
      // copy 2 from 2 days ago to 1 day ago.
      session["startedAtMs"] = now - 86'400'000 * (sessions - i + 1);
      session["endedAtMs"] = now - 86'400'000 * (sessions - i);
      list.push_back(session);
    }
    backup["sessions"] = list;
    return to_json_text(backup);
  }
};

TEST_F(LoggingFilesTest, SavedArchiveReadsBackAsTheExportedText) {
  const Json unlocked = enroll();
  const std::string text = export_archive(unlocked);
  const std::string target = path("mine.ovlog");
  choose(target);
  shell::Answer saved = save(text);
  ASSERT_TRUE(saved.ok) << saved.error;
  EXPECT_EQ(saved.value, true);
  auto bytes = logging::read_log_archive(text);
  // The file holds the archive's bytes as read_log_archive decodes them from the text, not the
  // text itself.
  EXPECT_EQ(read_file(target), std::string(bytes->begin(), bytes->end()));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // Only the owner may read or write the saved archive.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const auto& shown = shell().dialogs().shown;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, "save");
  EXPECT_EQ(shown[0].title, "Save encrypted backup");
  EXPECT_EQ(shown[0].filter.name, "Encrypted logs");
  EXPECT_EQ(shown[0].filter.pattern, "*.[Oo][Vv][Ll][Oo][Gg]");
  EXPECT_EQ(shown[0].proposed_name, "orvane-logs.ovlog");

  // One export, one save.
  choose(path("again.ovlog"));
  // The first save used the export, so this one is denied with no dialog; the queued answer is
  // left unused and cleared below.
  EXPECT_EQ(save(text).error, "denied");
  EXPECT_EQ(dialogs_shown(), 1u);
  shell().dialogs().answers.clear();

  choose(target);
  // Opening the file gives back the same text the export produced.
  shell::Answer read = call("logging_read_backup");
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.value, text);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].kind, "open");
  EXPECT_EQ(shown[1].filter.name, "Encrypted logs");
  EXPECT_EQ(shown[1].title, "Open encrypted backup");

  // What was read previews with the archive's passphrase.
  const Json previewed = request({{"op", "preview-restore"}, {"expected", unlocked["revision"]},
                                  {"lease", unlocked["lease"]}, {"secret", kArchiveSecret}, {"backup", read.value}});
  // Read and previewed with the archive's passphrase, the log's zero sessions come back as 0.
  EXPECT_EQ(previewed["preview"]["sessions"], 0);
}

TEST_F(LoggingFilesTest, EveryAttemptUsesUpTheExport) {
  const Json unlocked = enroll();
  // A cancelled dialog answers false and still spends the export.
  std::string text = export_archive(unlocked);
  shell::Answer cancelled = save(text);
  ASSERT_TRUE(cancelled.ok) << cancelled.error;
  EXPECT_EQ(cancelled.value, false);
  EXPECT_EQ(save(text).error, "denied");

  // One character changed is another text, readable archive or not.
  text = export_archive(unlocked);
  std::string changed = text;
  // Swapping between A and B always changes character 60, whatever it was.
  changed[60] = changed[60] == 'A' ? 'B' : 'A';
  EXPECT_EQ(save(changed).error, "denied");
  // The changed text's attempt spent the export, so even the true text is now denied.
  EXPECT_EQ(save(text).error, "denied");

  // Too long is refused before the export is looked at, so it stays.
  text = export_archive(unlocked);
  // One byte over kMaxArchiveTextBytes is refused by size alone, so the pending export survives
  // for the save below.
  EXPECT_EQ(save(std::string(logging::kMaxArchiveTextBytes + 1, 'A')).error, "invalid-data");
  choose(path("kept.ovlog"));
  EXPECT_EQ(save(text).value, true);

  // A later export replaces an earlier one.
  const std::string first = export_archive(unlocked);
  const std::string second = export_archive(unlocked);
  // The second export replaced the first; the attempt with the first text then spends it, so the
  // second is denied too.
  EXPECT_EQ(save(first).error, "denied");
  EXPECT_EQ(save(second).error, "denied");
  // Only two dialogs opened: the cancelled save and the kept one; denied attempts open none.
  EXPECT_EQ(dialogs_shown(), 2u);
}

TEST_F(LoggingFilesTest, AFailedWriteAnswersFailedAndKeepsNoTemporaryFile) {
  const Json unlocked = enroll();
  // The folder does not exist, so the write fails.
  choose(path("missing-folder/a.ovlog"));
  EXPECT_EQ(save(export_archive(unlocked)).error, "failed");

  // A non-empty folder stands where the file should go, so writing it fails.
  std::filesystem::create_directories(path("taken.ovlog/inside"));
  choose(path("taken.ovlog"));
  EXPECT_EQ(save(export_archive(unlocked)).error, "failed");
  // A failed write leaves no temporary file behind in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(root_)) {
    EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
  }
}

TEST_F(LoggingFilesTest, WithoutTheRecordsDatabaseSavingIsUnavailable) {
  const std::string text = export_archive(enroll());
  {
    // The vault is dropped under its mutex, as the command's own access would expect.
    const MutexLock held(context_.private_logging->mutex);
    context_.private_logging->vault.reset();
  }
  // Refused before any dialog opens.
  EXPECT_EQ(save(text).error, "unavailable");
  EXPECT_EQ(dialogs_shown(), 0u);
}

TEST_F(LoggingFilesTest, ReadingChecksSizeAndHeaderOnly) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  // The first 11 bytes of a readable archive, as the cases below use them.
  const std::string header("ORVNLOG\0\x01\x03\x01", 11);
  const Case cases[] = {
      {"66 bytes", header + std::string(55, 'x'), "invalid-data"},
      {"schema 4", std::string("ORVNLOG\0\x01\x04\x01", 11) + std::string(56, 'x'), "protected-version"},
      {"a settings backup", "{\"format\":\"orvane-backup\"}" + std::string(60, ' '), "invalid-data"},
  };
  for (const Case& c : cases) {
    write_file(path("file.ovlog"), c.bytes);
    choose(path("file.ovlog"));
    EXPECT_EQ(call("logging_read_backup").error, c.error) << c.name;
  }
  choose(path("no such file.ovlog"));
  EXPECT_EQ(call("logging_read_backup").error, "failed");
  std::filesystem::create_directory(path("folder.ovlog"));
  choose(path("folder.ovlog"));
  EXPECT_EQ(call("logging_read_backup").error, "failed");

  // Any 67 bytes with a good header pass; the preview judges the rest.
  write_file(path("file.ovlog"), header + std::string(56, 'x'));
  choose(path("file.ovlog"));
  EXPECT_TRUE(call("logging_read_backup").value.is_string());
  // Nothing queued, so the dialog is cancelled and the answer is null, not an error.
  EXPECT_TRUE(call("logging_read_backup").value.is_null());  // cancelled
}

TEST_F(LoggingFilesTest, OnlyWindowMainInFrontOpensADialog) {
  const std::string text = export_archive(enroll());
  const std::string secret = kArchiveSecret;
  // Each command is tried in turn with an answer queued; the refused ones open no dialog, so the
  // leftover answer is cleared.
  auto refuse_all = [&](const std::string& what) {
    choose(path("x.ovlog"));
    EXPECT_EQ(save(text).error, "denied") << what;
    EXPECT_EQ(call("logging_read_backup").error, "denied") << what;
    EXPECT_EQ(call("logging_convert_legacy", Json{{"secret", secret}}).error, "denied") << what;
    EXPECT_EQ(dispatch("logging_share_card", Json{{"selection", Json::object()}, {"save", false}}).error, "denied")
        << what;
    shell().dialogs().answers.clear();
  };
  // Each state is restored before the next one is set, so only one condition differs at a time.
  shell::HeadlessWindow& window = *shell().window();
  window.minimised = true;
  refuse_all("minimised");
  window.minimised = false;
  window.focused = false;
  refuse_all("unfocused");
  window.focused = true;
  window.visible = false;
  refuse_all("hidden");
  window.visible = true;
  EXPECT_EQ(dialogs_shown(), 0u);
  // The share card's save was refused before it locked, so no invalidation was sent.
  EXPECT_EQ(invalidations(), 0u);

  // Another window's page, were it let through the permission tables.
  for (const char* key : {"logging_read_backup", "logging_convert_legacy", "logging_share_card"}) {
    // One set of arguments holds every command's arguments, so each one gets past its argument
    // check to the window check.
    EXPECT_EQ(dispatch(key, Json{{"secret", secret}, {"selection", Json::object()}, {"save", true}}, "other").error,
              "denied")
        << key;
  }
  EXPECT_EQ(dispatch("logging_save_backup", Json{{"contents", text}}, "other").error, "denied");
  EXPECT_EQ(dialogs_shown(), 0u);
  // Arguments are the framework's business and come first.
  EXPECT_EQ(call("logging_save_backup").error, shell::missing_argument_text("logging_save_backup", "contents"));
}

TEST_F(LoggingFilesTest, LegacyHistoryBecomesAnArchiveThePreviewOpens) {
  // The passphrase rule comes before any dialog.
  EXPECT_EQ(call("logging_convert_legacy", Json{{"secret", "eleven char"}}).error, "denied");
  EXPECT_EQ(dialogs_shown(), 0u);
  // A dialog opens and, with nothing queued, is cancelled; the answer is null.
  EXPECT_TRUE(call("logging_convert_legacy", Json{{"secret", kArchiveSecret}}).value.is_null());
  ASSERT_EQ(dialogs_shown(), 1u);
  EXPECT_EQ(shell().dialogs().shown[0].kind, "open");
  EXPECT_EQ(shell().dialogs().shown[0].filter.name, "Legacy history backup");
  EXPECT_EQ(shell().dialogs().shown[0].title, "Open legacy history backup");
  EXPECT_EQ(shell().dialogs().shown[0].filter.pattern, "*.[Jj][Ss][Oo][Nn]");

  write_file(path("history.json"), history_backup(3));
  choose(path("history.json"));
  shell::Answer converted = call("logging_convert_legacy", Json{{"secret", kArchiveSecret}});
  ASSERT_TRUE(converted.ok) << converted.error;

  // Enrolled only after converting, so any records the preview shows would have come from the
  // conversion.
  const Json unlocked = enroll();
  const Json previewed = request({{"op", "preview-restore"}, {"expected", unlocked["revision"]},
                                  {"lease", unlocked["lease"]}, {"secret", kArchiveSecret},
                                  {"backup", converted.value}});
  // The archive holds the three sessions of history_backup(3), and no entries.
  EXPECT_EQ(previewed["preview"]["sessions"], 3);
  EXPECT_EQ(previewed["preview"]["entries"], 0);
  EXPECT_EQ(previewed["preview"]["expired"], 0);
  EXPECT_EQ(previewed["preview"]["active"], false);
  // Converting wrote nothing to the log.
  EXPECT_EQ(previewed["records"]["dailySessions"].size(), 0u);

  struct Case {
    const char* name;
    std::string file;
    const char* error;
  };
  const Case cases[] = {
      {"missing file", "", "failed"},
      {"not UTF-8", "{\"kind\":\"\xff\"}", "invalid-data"},
      {"not a backup", "{}", "invalid-data"},
      {"kind settings", read_file(std::string(ORVANE_LOGGING_FIXTURES) + "/legacy/settings_only.json"),
       "invalid-data"},
      {"too large", history_backup(1) + std::string(1'048'576, ' '), "invalid-data"},
  };
  for (const Case& c : cases) {
    // The "missing file" case has no contents and is never written, so the dialog answers with a
    // path that does not exist.
    const std::string file = path(std::string(c.name) + ".json");
    if (!c.file.empty()) write_file(file, c.file);
    choose(file);
    EXPECT_EQ(call("logging_convert_legacy", Json{{"secret", kArchiveSecret}}).error, c.error) << c.name;
  }
}

TEST_F(LoggingFilesTest, ShareCardIsGrantedToNoWindow) {
  // `call` goes through the permission tables, which grant this command to no window; the other
  // share card tests reach it only through `dispatch`.
  shell::Answer refused = call("logging_share_card", Json{{"selection", Json::object()}, {"save", false}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, "Command logging_share_card not allowed by ACL");
}

TEST_F(LoggingFilesTest, ShareCardRendersAndSavesWithTheLogLocked) {
  // 90'061'000 ms is 90061 s: one day, one hour, one minute and one second.
  const Json selection{{"durationMs", 90'061'000}};
  // Rendering without saving neither locks the log nor opens a dialog.
  shell::Answer shown = dispatch("logging_share_card", Json{{"selection", selection}, {"save", false}});
  ASSERT_TRUE(shown.ok) << shown.error;
  EXPECT_EQ(shown.value, logging::render_share_card(logging::Selection{90'061'000}));
  EXPECT_EQ(invalidations(), 0u);
  EXPECT_EQ(dialogs_shown(), 0u);

  // Saving locks first, and the log stays locked when the user cancels.
  const Json unlocked = enroll();
  const auto generation = context_.private_logging->generation.load();
  // With the log open, saving locks it first: the generation rises and one invalidation is sent.
  // The dialog is then cancelled, and the answer is null.
  EXPECT_TRUE(dispatch("logging_share_card", Json{{"selection", selection}, {"save", true}}).value.is_null());
  EXPECT_EQ(invalidations(), 1u);
  EXPECT_GT(context_.private_logging->generation.load(), generation);
  shell::Answer touched = call("logging_request", Json{{"request", to_json_text(Json{{"op", "touch"},
                                                                                   {"lease", unlocked["lease"]}})}});
  // The lease from before the lock no longer works.
  EXPECT_EQ(touched.error, "locked");

  choose(path("card.svg"));
  shell::Answer saved = dispatch("logging_share_card", Json{{"selection", selection}, {"save", true}});
  ASSERT_TRUE(saved.ok) << saved.error;
  EXPECT_EQ(saved.value, shown.value);
  // The saved file holds exactly the rendered text.
  EXPECT_EQ(read_file(path("card.svg")), shown.value.get<std::string>());
  EXPECT_EQ(invalidations(), 2u);
  const auto& dialog = shell().dialogs().shown.back();
  EXPECT_EQ(dialog.kind, "save");
  EXPECT_EQ(dialog.filter.name, "Share card image");
  EXPECT_EQ(dialog.title, "Save share card");
  EXPECT_EQ(dialog.proposed_name, "orvane-card.svg");

  choose(path("no folder/card.svg"));
  // The folder is missing, so the write fails after locking.
  EXPECT_EQ(dispatch("logging_share_card", Json{{"selection", Json::object()}, {"save", true}}).error, "failed");
}

TEST_F(LoggingFilesTest, ShareCardRefusesBeforeLocking) {
  // The largest duration is accepted; one more is refused as invalid-data.
  EXPECT_TRUE(dispatch("logging_share_card",
                       Json{{"selection", Json{{"durationMs", logging::kMaxShareDurationMs}}}, {"save", false}})
                  .ok);
  EXPECT_EQ(dispatch("logging_share_card",
                     Json{{"selection", Json{{"durationMs", logging::kMaxShareDurationMs + 1}}}, {"save", true}})
                .error,
            "invalid-data");
  // A negative duration fails the framework's argument check, with its own text.
  EXPECT_EQ(dispatch("logging_share_card", Json{{"selection", Json{{"durationMs", -1}}}, {"save", true}}).error,
            shell::wrong_argument_text("logging_share_card", "selection",
                                       "`durationMs` must be a whole number from 0 to 2^64-1, not a negative number"));
  EXPECT_EQ(dispatch("logging_share_card", Json{{"selection", 5}, {"save", true}}).error,
            shell::wrong_argument_text("logging_share_card", "selection",
                                       "must be an object, not a whole number"));
  EXPECT_EQ(dispatch("logging_share_card", Json{{"selection", Json::object()}}).error,
            shell::missing_argument_text("logging_share_card", "save"));
  // Every refusal came before locking or opening a dialog.
  EXPECT_EQ(invalidations(), 0u);
  EXPECT_EQ(dialogs_shown(), 0u);
}

}  // namespace
}  // namespace orvane::app
