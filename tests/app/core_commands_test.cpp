// The clock's commands through the page's whole road: routing, arguments,
// set-up, the state store and the desktop options.

#include <sys/stat.h>

#include <fstream>
#include <regex>

#include "../clock/fixtures.h"
#include "app_fixture.h"
#include "shell/command_gate.h"

namespace orvane::app {
namespace {

using namespace orvane::app::testing;
using clock::testing::valid_document;

// Each test calls start() itself, so a test can first change the data files or the configuration
// that set-up will read.
class CoreCommandsTest : public AppFixture {};

// True only for an exact match with one of these codes, the ones the program's own handlers answer
// with. Tests use it to show that an error came from the shell's argument checks and not from a
// handler.
bool is_program_code(const std::string& text) {
  for (const char* code : {"conflict", "invalid-data", "too-large", "failed", "denied", "unavailable", "logging-active"}) {
    if (text == code) return true;
  }
  return false;
}

TEST_F(CoreCommandsTest, RoutingIsExact) {
  start();
  ASSERT_TRUE(prepared_.ok());
  // Each name differs from "read_state" only by case, a trailing space, or one letter too few or
  // too many. Each must be refused as a whole.
  for (const char* name : {"Read_state", "read_state ", "read_stat", "read_statee", "READ_STATE"}) {
    // Not granted either: the permission table is keyed by the exact name.
    EXPECT_FALSE(call(name).ok) << name;
  }
  // Every granted name has its route: these answer their own argument text.
  for (const char* name : {"logging_save_backup", "logging_convert_legacy"}) {
    // Both commands are granted and fail on empty arguments. Their error must differ from the
    // gate's unknown-command text, which shows that a route reached a handler.
    shell::Answer answer = call(name);
    ASSERT_FALSE(answer.ok) << name;
    EXPECT_NE(answer.error, shell::CommandGate::unknown_command_text(name)) << name;
  }
  EXPECT_TRUE(call("read_state").ok);
  EXPECT_TRUE(call("desktop_options").ok);
  // quit_app answers ok and leaves an exit code of 0 on the shell.
  EXPECT_TRUE(call("quit_app").ok);
  EXPECT_EQ(shell().exit_code(), 0);
}

// Only a command that may carry a secret makes the threads that copied its
// text zero their vector registers; a private-log command added without a
// thought for it, and any name the gate does not know, must count as one.
// Only the known plain commands do not.
TEST_F(CoreCommandsTest, EveryPrivateLogCommandAndEveryUnknownNameCountsAsHoldingSecrets) {
  start();
  ASSERT_TRUE(prepared_.ok());
  const shell::CommandGate& gate = shell().gate();
  std::size_t private_log_commands = 0;
  // Walks every granted name with the private-log prefix. Each must be reported as holding
  // secrets, so a newly granted logging command is covered without editing this list.
  for (const auto& [key, grants] : config_.grants) {
    if (!key.starts_with("logging_")) continue;
    ++private_log_commands;
    EXPECT_TRUE(gate.holds_secrets(key)) << key;
  }
  // Guards against the loop above passing because no logging command was granted.
  EXPECT_GT(private_log_commands, 0u);
  // Besides the real logging commands, this list has an unknown name, a wrong-case name and a name
  // with a trailing space. Because none of these is a known plain command, each must count as
  // holding secrets.
  for (const char* name : {"logging_request", "logging_share_card", "logging_read_backup",
                           "logging_save_backup", "logging_convert_legacy", "no_such_command",
                           "Logging_request", "commit_state "}) {
    EXPECT_TRUE(gate.holds_secrets(name)) << name;
  }
  // Only these exact plain names are exempt.
  for (const char* name : {"commit_state", "read_state", "desktop_options", "replace_reminders"}) {
    EXPECT_FALSE(gate.holds_secrets(name)) << name;
  }
}

TEST_F(CoreCommandsTest, FirstStartCreatesBothFilesPrivately) {
  start();
  ASSERT_TRUE(prepared_.ok());
  struct stat info {};
  // Masking with 0777 keeps only the permission bits. The data folder and its logging folder must
  // be owner-only (0700).
  for (const std::string& folder : {data_dir(), data_dir() + "/logging"}) {
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
  }
  // Both database files must be readable and writable by the owner alone (0600).
  for (const std::string& file : {clock_path(), records_path()}) {
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
  }
  // A fresh clock file carries user_version 1 and has empty state and desktop_options tables.
  EXPECT_EQ(query(clock_path(), "PRAGMA user_version"), "1");
  EXPECT_EQ(query(clock_path(), "SELECT count(*) FROM state"), "0");
  EXPECT_EQ(query(clock_path(), "SELECT count(*) FROM desktop_options"), "0");
  // SQLite's || joins the format and the two lengths into one text value, so one comparison checks
  // all three at once.
  EXPECT_EQ(query(records_path(), "SELECT format || length(revision) || length(epoch) FROM record_vault"), "13636");
}

TEST_F(CoreCommandsTest, RevisionProtocolThroughTheDispatcher) {
  start();
  // Before any commit, the store answers the revision "empty" with null data.
  shell::Answer first = call("read_state");
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.value.dump(), R"({"revision":"empty","data":null})");

  shell::Answer committed = call("commit_state", {{"expected", "empty"}, {"data", valid_document()}});
  ASSERT_TRUE(committed.ok) << committed.error;
  const std::string revision = committed.value["revision"];
  // The new revision must be a version-4 UUID: 8-4-4-4-12 lowercase hex, the third group starting
  // with 4 and the fourth with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(revision, std::regex("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")));
  // The answer object must list "revision" as its first key.
  EXPECT_EQ(committed.value.begin().key(), "revision");

  // "empty" is no longer the current revision after the first commit, so the same request is a
  // conflict.
  shell::Answer stale = call("commit_state", {{"expected", "empty"}, {"data", valid_document()}});
  ASSERT_FALSE(stale.ok);
  EXPECT_EQ(stale.error, "conflict");

  shell::Answer read = call("read_state");
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.value["revision"], revision);
  EXPECT_EQ(read.value["data"]["preferences"]["lastKnownTimeZone"], "Europe/Paris");
}

TEST_F(CoreCommandsTest, ArgumentProblemsGetTheShellsTextAndTouchNothing) {
  start();
  struct Case {
    const char* command;
    Json args;
  };
  // The cases cover a missing field, `expected` of the wrong type or null, an extra option key,
  // missing option keys, a string where a bool is needed, and an array that is too short.
  const Case cases[] = {
      {"commit_state", {{"expected", "empty"}}},
      {"commit_state", {{"data", valid_document()}}},
      {"commit_state", {{"expected", 5}, {"data", valid_document()}}},
      {"commit_state", {{"expected", nullptr}, {"data", valid_document()}}},
      {"clear_state", Json::object()},
      {"save_backup", {{"contents", 1}}},
      {"set_desktop_options", Json::object()},
      {"set_desktop_options", {{"options", {{"background", true}, {"notifications", false}, {"autostart", false}, {"x", 1}}}}},
      {"set_desktop_options", {{"options", {{"background", true}, {"notifications", false}}}}},
      {"set_desktop_options", {{"options", {{"background", "true"}, {"notifications", false}, {"autostart", false}}}}},
      {"set_desktop_options", {{"options", Json::array({true, false})}}},
  };
  for (const Case& c : cases) {
    shell::Answer answer = call(c.command, c.args);
    ASSERT_FALSE(answer.ok) << c.command << " " << c.args.dump();
    // The error must not be a program code and must name the command, which marks it as the
    // shell's own argument text.
    EXPECT_FALSE(is_program_code(answer.error)) << answer.error;
    EXPECT_NE(answer.error.find(c.command), std::string::npos) << answer.error;
  }
  // None of the refused calls stored anything or showed a dialog.
  EXPECT_EQ(query(clock_path(), "SELECT count(*) FROM state"), "0");
  EXPECT_EQ(query(clock_path(), "SELECT count(*) FROM desktop_options"), "0");
  EXPECT_TRUE(shell().dialogs().shown.empty());

  // `data` may be any value; null is the store's "invalid-data".
  shell::Answer null_data = call("commit_state", {{"expected", "empty"}, {"data", nullptr}});
  EXPECT_EQ(null_data.error, "invalid-data");
}

TEST_F(CoreCommandsTest, ANulByteNeverCutsANameOrAnArgumentTextShort) {
  using namespace std::string_literals;
  start();
  const shell::Caller page{"main", std::string(shell::HeadlessShell::kPageUri)};
  // The "s" literal keeps the NUL and everything after it in the name. The refusal must be for the
  // whole name, so "read_state" must not be read from its first part.
  const std::string name = "read_state\0xyz"s;
  shell::Answer renamed = shell().call_as(page, name, "{}");
  ASSERT_FALSE(renamed.ok);
  EXPECT_EQ(renamed.error, config::acl_refusal_text(name));

  struct Case {
    const char* command;
    Json args;
  };
  const Case cases[] = {
      {"read_state", Json::object()},
      {"commit_state", {{"expected", "empty"}, {"data", valid_document()}}},
      {"clear_state", {{"expected", "empty"}}},
      {"save_backup", {{"contents", "{}"}}},
      {"set_desktop_options", {{"options", {{"background", true}, {"notifications", true}, {"autostart", true}}}}},
      {"replace_reminders", {{"items", Json::array()}, {"zone", "Europe/Paris"}}},
  };
  for (const Case& c : cases) {
    // Every tail contains a NUL, some after otherwise valid JSON. The parser must see the whole
    // text and reject it as not JSON, so no command acts on the part before the NUL.
    for (const std::string& tail : {"\0"s, "\0 {\"this is\": not json"s, " \0"s, "\0\n"s}) {
      shell::Answer answer = shell().call_as(page, c.command, to_json_text(c.args) + tail);
      ASSERT_FALSE(answer.ok) << c.command;
      EXPECT_TRUE(answer.error.starts_with("arguments of `"s + c.command + "`: not JSON: "))
          << answer.error;
    }
  }
  EXPECT_EQ(query(clock_path(), "SELECT count(*) FROM state"), "0");
  EXPECT_EQ(query(clock_path(), "SELECT count(*) FROM desktop_options"), "0");
  EXPECT_TRUE(shell().dialogs().shown.empty());
  // Nothing acted: launch at sign-in is still off, and replace_reminders set no zone on the plan.
  EXPECT_FALSE(shell().sign_in().enabled);
  EXPECT_EQ(context_.state->plan.lock()->zone, "");
  // The same texts without the tail are taken.
  EXPECT_TRUE(shell().call_as(page, "commit_state", to_json_text(cases[1].args)).ok);
}

TEST_F(CoreCommandsTest, AClockFileOfAnotherVersionIsLeftAloneAndAnswersInvalidData) {
  {
    auto db = open(clock_path());
    // Setting user_version to 2 before start() makes the clock file look like one of another
    // version.
    ASSERT_TRUE(db.exec("PRAGMA user_version=2").ok());
  }
  // The file's bytes are read before start so the end of the test can show the file was never
  // written.
  std::ifstream before_in(clock_path(), std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(before_in)), {});
  start();
  ASSERT_TRUE(prepared_.ok());
  EXPECT_EQ(call("read_state").error, "invalid-data");
  EXPECT_EQ(call("commit_state", {{"expected", "empty"}, {"data", valid_document()}}).error, "invalid-data");
  EXPECT_EQ(call("clear_state", {{"expected", "empty"}}).error, "invalid-data");
  shell::Answer options = call("desktop_options");
  // With the store unusable, desktop_options still answers, with every option false.
  EXPECT_EQ(options.value.dump(), R"({"background":false,"notifications":false,"autostart":false})");
  // Launch at sign-in is applied before the store's error is answered.
  EXPECT_EQ(call("set_desktop_options", {{"options", {{"background", true}, {"notifications", true}, {"autostart", true}}}}).error,
            "invalid-data");
  // Launch at sign-in was switched on, but the in-memory options kept their defaults because the
  // store refused the write.
  EXPECT_TRUE(shell().sign_in().enabled);
  EXPECT_FALSE(state_of(context_).options.lock()->background);
  std::ifstream after_in(clock_path(), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after_in)), {}), before);
}

// Only the records file is marked as another version here. The private log stays closed while the
// clock's own store keeps working.
TEST_F(CoreCommandsTest, ARecordsFileOfAnotherVersionDisablesOnlyThePrivateLog) {
  {
    auto db = open(records_path());
    ASSERT_TRUE(db.exec("PRAGMA user_version=2").ok());
  }
  start();
  ASSERT_TRUE(prepared_.ok());
  EXPECT_FALSE(vault_open(private_logging_of(context_)));
  // clear_state checks the private log first and answers "failed" while it is closed.
  EXPECT_EQ(call("clear_state", {{"expected", "empty"}}).error, "failed");
  EXPECT_TRUE(call("commit_state", {{"expected", "empty"}, {"data", valid_document()}}).ok);
  // The records file keeps version 2; set-up did not rewrite it.
  EXPECT_EQ(query(records_path(), "PRAGMA user_version"), "2");
}

TEST_F(CoreCommandsTest, AMissingIconFailsSetUpAfterBothFilesExist) {
  // Removing the default icon makes set-up fail. Both data files have already been created by that
  // point.
  config_.default_icon.reset();
  start();
  ASSERT_FALSE(prepared_.ok());
  EXPECT_EQ(prepared_.error(), "missing icon");
  EXPECT_EQ(query(clock_path(), "PRAGMA user_version"), "1");
  EXPECT_EQ(query(records_path(), "SELECT count(*) FROM record_vault"), "1");
}

// Seeds a running state before each clear_state test: one reminder, zone "UTC", a delivered id
// "old", last tick 5, launch at sign-in on, one committed document, and every option on.
struct ClearStateTest : AppFixture {
  void SetUp() override {
    start();
    ASSERT_TRUE(prepared_.ok());
    // The reminder thread's ticks would change the plan these tests inspect.
    context_.reminders->stop();
    {
      auto plan = state_of(context_).plan.lock();
      plan->items.push_back(clock::Reminder{"r1", 1, false, clock::ReminderKind::EatingStart});
      plan->zone = "UTC";
      plan->delivered_ids.insert("old");
      plan->last_tick_ms = 5;
    }
    shell().sign_in().enabled = true;
    revision = call("commit_state", {{"expected", "empty"}, {"data", valid_document()}}).value["revision"];
    ASSERT_TRUE(call("set_desktop_options", {{"options", {{"background", true}, {"notifications", true}, {"autostart", true}}}}).ok);
  }
  // Checks the two plan fields that a clear resets, the reminder count and the last tick, so any
  // started clear shows up as false.
  bool plan_untouched() {
    auto plan = state_of(context_).plan.lock();
    return plan->items.size() == 1 && plan->last_tick_ms == 5;
  }
  std::string revision;
};

// A successful clear empties the reminders and resets the last tick, but keeps the zone and the
// delivered ids. It also deletes the options row, resets the options to defaults, switches sign-in
// off and issues a new revision.
TEST_F(ClearStateTest, ClearsTheDocumentTheOptionsAndLaunchAtSignIn) {
  shell::Answer cleared = call("clear_state", {{"expected", revision}});
  ASSERT_TRUE(cleared.ok) << cleared.error;
  EXPECT_TRUE(cleared.value["data"].is_null());
  EXPECT_NE(cleared.value["revision"], revision);
  EXPECT_EQ(query(clock_path(), "SELECT count(*) FROM desktop_options"), "0");
  EXPECT_EQ(*state_of(context_).options.lock(), clock::Options{});
  EXPECT_FALSE(shell().sign_in().enabled);
  {
    auto plan = state_of(context_).plan.lock();
    EXPECT_TRUE(plan->items.empty());
    EXPECT_EQ(plan->last_tick_ms, 0u);
    EXPECT_EQ(plan->zone, "UTC");
    EXPECT_EQ(plan->delivered_ids.count("old"), 1u);
  }
  shell::Answer read = call("read_state");
  EXPECT_EQ(read.value["revision"], cleared.value["revision"]);
  EXPECT_TRUE(read.value["data"].is_null());
}

// The plan is emptied and sign-in switched off before the revision is checked, so even a conflict
// does both. The options row and the in-memory options survive.
TEST_F(ClearStateTest, AStaleRevisionStillEmptiesThePlanAndSwitchesSignInOff) {
  shell::Answer cleared = call("clear_state", {{"expected", "empty"}});
  EXPECT_EQ(cleared.error, "conflict");
  EXPECT_TRUE(state_of(context_).plan.lock()->items.empty());
  EXPECT_FALSE(shell().sign_in().enabled);
  EXPECT_TRUE(state_of(context_).options.lock()->background);  // not a successful clear
  EXPECT_EQ(query(clock_path(), "SELECT count(*) FROM desktop_options"), "1");
}

TEST_F(ClearStateTest, AnEnrolledPrivateLogBlocksIt) {
  {
    auto db = open(records_path());
    // Filling the vault's salt, nonce and ciphertext makes the private log count as enrolled, so
    // clear_state must refuse before touching anything.
    ASSERT_TRUE(db.exec("UPDATE record_vault SET salt=zeroblob(16), nonce=zeroblob(24), ciphertext=zeroblob(40)").ok());
  }
  EXPECT_EQ(call("clear_state", {{"expected", revision}}).error, "logging-active");
  EXPECT_TRUE(plan_untouched());
  EXPECT_TRUE(shell().sign_in().enabled);
  EXPECT_EQ(call("read_state").value["revision"], revision);
}

TEST_F(ClearStateTest, BrokenPrivateLogStateMeansFailedBeforeAnything) {
  {
    auto db = open(records_path());
    // Filling only the nonce leaves the vault malformed, which clear_state reports as "failed".
    ASSERT_TRUE(db.exec("UPDATE record_vault SET nonce=zeroblob(24)").ok());  // malformed
  }
  EXPECT_EQ(call("clear_state", {{"expected", revision}}).error, "failed");
  // Turning off lock_hooks_ready is a second broken private-log state that also answers "failed"
  // with nothing touched.
  private_logging_of(context_).lock_hooks_ready = false;
  EXPECT_EQ(call("clear_state", {{"expected", revision}}).error, "failed");
  EXPECT_TRUE(plan_untouched());
  EXPECT_TRUE(shell().sign_in().enabled);
}

TEST_F(ClearStateTest, AnAutostartFailureIsFailedButThePlanIsAlreadyEmpty) {
  // The sign-in registration now fails. The plan is emptied before that step, but the document
  // keeps its revision, so the clear did not reach the store.
  shell().sign_in().works = false;
  EXPECT_EQ(call("clear_state", {{"expected", revision}}).error, "failed");
  EXPECT_TRUE(state_of(context_).plan.lock()->items.empty());
  EXPECT_EQ(call("read_state").value["revision"], revision);
}

TEST_F(ClearStateTest, ResetOfAnInvalidDocument) {
  {
    auto db = open(clock_path());
    // Stored data that is not JSON makes the document invalid.
    ASSERT_TRUE(db.exec("UPDATE state SET data='not json'").ok());
  }
  EXPECT_EQ(call("read_state").error, "invalid-data");
  // An ordinary revision cannot clear an invalid document. Only the "reset-invalid-state" token
  // can, and afterwards read_state works again.
  EXPECT_EQ(call("clear_state", {{"expected", revision}}).error, "invalid-data");
  shell::Answer reset = call("clear_state", {{"expected", "reset-invalid-state"}});
  ASSERT_TRUE(reset.ok) << reset.error;
  EXPECT_TRUE(call("read_state").ok);
}

TEST_F(CoreCommandsTest, DesktopOptions) {
  start();
  EXPECT_EQ(call("desktop_options").value.dump(), R"({"background":false,"notifications":false,"autostart":false})");
  ASSERT_TRUE(call("set_desktop_options", {{"options", {{"background", true}, {"notifications", true}, {"autostart", true}}}}).ok);
  // The options are stored as a JSON object text with keys background, notifications and
  // autostart.
  EXPECT_EQ(query(clock_path(), "SELECT data FROM desktop_options"),
            R"({"background":true,"notifications":true,"autostart":true})");
  EXPECT_TRUE(shell().sign_in().enabled);

  // Launch at sign-in removed outside the program: the registration wins.
  shell().sign_in().enabled = false;
  // The answered autostart value follows the sign-in registration, not the stored value.
  EXPECT_EQ(call("desktop_options").value.dump(), R"({"background":true,"notifications":true,"autostart":false})");

  // The array form is accepted and stored as the object.
  state_of(context_).plan.lock()->items.push_back(clock::Reminder{"r", 1, true, clock::ReminderKind::FastingStart});
  // The array form gives background, notifications and autostart in that order, as the stored
  // object below shows.
  ASSERT_TRUE(call("set_desktop_options", {{"options", Json::array({true, false, false})}}).ok);
  EXPECT_EQ(query(clock_path(), "SELECT data FROM desktop_options"),
            R"({"background":true,"notifications":false,"autostart":false})");
  EXPECT_TRUE(state_of(context_).plan.lock()->items.empty());  // notifications off withdraws the plan

  // With the registration broken, reading and setting the options both fail, and the in-memory
  // options stay as they were.
  shell().sign_in().works = false;
  EXPECT_EQ(call("desktop_options").error, "failed");
  EXPECT_EQ(call("set_desktop_options", {{"options", Json::array({false, false, false})}}).error, "failed");
  EXPECT_TRUE(state_of(context_).options.lock()->background);  // nothing changed
}

TEST_F(CoreCommandsTest, RequestingTheCurrentSignInValueLeavesItAlone) {
  start();
  // A registration that fails to change would turn into "failed"; equal
  // values must not ask for a change at all.
  shell().sign_in().enabled = true;
  // Sign-in is already on and autostart true is requested again; the call succeeds.
  ASSERT_TRUE(call("set_desktop_options", {{"options", Json::array({false, true, true})}}).ok);
  shell().sign_in().works = false;
  // With the registration broken, the same request answers "failed", as desktop_options did above.
  EXPECT_EQ(call("set_desktop_options", {{"options", Json::array({false, true, true})}}).error, "failed");
}

TEST_F(CoreCommandsTest, StoredOptionsLoadAtTheNextStartOnlyWhenStrictlyValid) {
  {
    start();
    ASSERT_TRUE(call("set_desktop_options", {{"options", Json::array({true, true, false})}}).ok);
    // The shell is dropped and the context replaced, so the next start() builds everything anew
    // over the same files.
    shell_.reset();
    context_ = AppContext{};
  }
  start();
  // Strictly valid options are loaded at the next start.
  EXPECT_EQ(*state_of(context_).options.lock(), (clock::Options{true, true, false}));
  shell_.reset();
  context_ = AppContext{};
  {
    auto db = open(clock_path());
    // An extra key makes the stored object not strictly valid, so the next start falls back to the
    // default options.
    ASSERT_TRUE(db.exec(R"(UPDATE desktop_options SET data='{"background":true,"notifications":true,"autostart":false,"x":1}')").ok());
  }
  start();
  EXPECT_EQ(*state_of(context_).options.lock(), clock::Options{});
}

TEST_F(CoreCommandsTest, SystemTimeZoneFollowsTz) {
  start();
  // TZ is saved so it can be restored at the end, or unset again if it was unset, leaving later
  // tests unaffected.
  const char* saved = std::getenv("TZ");
  const std::string saved_value = saved ? saved : "";
  ::setenv("TZ", "America/New_York", 1);
  shell::Answer answer = call("system_time_zone");
  ASSERT_TRUE(answer.ok);
  // The answer reflects TZ as set at call time.
  EXPECT_EQ(answer.value, "America/New_York");
  if (saved) {
    ::setenv("TZ", saved_value.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
}

}  // namespace
}  // namespace orvane::app
