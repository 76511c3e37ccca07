// The private log's command through the page's whole road: the permission
// gate, the request text, the generation, a blocking worker, the real
// records.sqlite, and the locks that come from outside a request.

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app_fixture.h"
#include "logging/request_service.h"
#include "shell/command_gate.h"
#include "support/json.h"

namespace orvane::app {
namespace {

using namespace orvane::app::testing;


class LoggingRequestTest : public AppFixture {
 protected:
  // A failed preparation ends each test here, before any request reaches the command.
  void SetUp() override {
    start();
    ASSERT_TRUE(prepared_.ok());
  }

  // The body is turned into text and sent as the string value of `request`, so the command gets
  // JSON text inside the JSON arguments, as the page sends it.
  shell::Answer request(const Json& body) {
    return call("logging_request", Json{{"request", to_json_text(body)}});
  }
  // On failure the expectation records the body and the error, but the answer's value is still
  // returned, so the test goes on with whatever that value holds.
  Json reply(const Json& body) {
    shell::Answer answer = request(body);
    EXPECT_TRUE(answer.ok) << to_json_text(body) << " → " << answer.error;
    return answer.value;
  }
  std::string error(const Json& body) {
    shell::Answer answer = request(body);
    EXPECT_FALSE(answer.ok) << to_json_text(body);
    return answer.error;
  }
  // The revision from `status` is what state-changing operations must pass as `expected`.
  std::string revision() { return reply({{"op", "status"}})["revision"].get<std::string>(); }

  // Enrolment uses the current revision, the fixture's passphrase and explicit consent.
  Json enroll() {
    return reply({{"op", "enroll"}, {"expected", revision()}, {"secret", kPassphrase}, {"consent", true}});
  }
  // Each emitted event named `logging-invalidated` adds one, since the comparison's bool converts
  // to 0 or 1; other events add nothing.
  std::size_t invalidations() {
    std::size_t count = 0;
    for (const auto& event : shell().emitted()) count += event.event == "logging-invalidated";
    return count;
  }
};

TEST_F(LoggingRequestTest, EnrolSaveLockUnlockThroughTheCommand) {
  Json status = reply({{"op", "status"}});
  // Before enrolment the state is `off` and both `records` and `lease` are null; the text is
  // compared whole, so member order is checked too.
  EXPECT_EQ(to_json_text(status), R"({"state":"off","revision":")" + status["revision"].get<std::string>() +
                                      R"(","records":null,"lease":null})");

  Json enrolled = enroll();
  ASSERT_EQ(enrolled["state"], "unlocked");
  // The length of 36 and the `4` at index 14 match the text layout of a version-4 UUID.
  const std::string lease = enrolled["lease"];
  EXPECT_EQ(lease.size(), 36u);
  EXPECT_EQ(lease[14], '4');
  // Members in their order, the document's members in byte order.
  EXPECT_EQ(to_json_text(enrolled),
            R"({"state":"unlocked","revision":")" + enrolled["revision"].get<std::string>() +
                R"(","records":{"dailyLogs":[],"dailySessions":[],"entries":[],"fastingSessions":[],"schemaVersion":3},"lease":")" +
                lease + R"("})");

  // Saving the records unchanged still moves the revision forward, while the lease stays the same.
  Json saved = reply({{"op", "save"}, {"expected", enrolled["revision"]}, {"lease", lease},
                      {"records", enrolled["records"]}});
  EXPECT_EQ(saved["state"], "unlocked");
  EXPECT_EQ(saved["lease"], lease);
  EXPECT_NE(saved["revision"], enrolled["revision"]);

  // `lock` needs neither a revision nor a lease, and it leaves the revision as the save left it.
  Json locked = reply({{"op", "lock"}});
  EXPECT_EQ(locked["state"], "locked");
  EXPECT_EQ(locked["revision"], saved["revision"]);
  // After the lock, the old lease is answered with `locked`, not with a lease error.
  EXPECT_EQ(error({{"op", "touch"}, {"lease", lease}}), "locked");

  // Unlocking with the right passphrase hands out a new lease rather than the old one.
  Json unlocked = reply({{"op", "unlock"}, {"expected", locked["revision"]}, {"secret", kPassphrase}});
  EXPECT_EQ(unlocked["state"], "unlocked");
  EXPECT_NE(unlocked["lease"], lease);
  EXPECT_EQ(error({{"op", "unlock"}, {"expected", unlocked["revision"]}, {"secret", "a wrong passphrase"}}),
            "authentication");
}

TEST_F(LoggingRequestTest, RefusalsComeBeforeDecoding) {
  shell::Caller other{"settings", std::string(shell::HeadlessShell::kPageUri)};
  // The grant table keeps other windows out; the command checks again.
  EXPECT_FALSE(shell().call_as(other, "logging_request", R"({"request":"{\"op\":\"status\"}"})").ok);

  // A missing argument and a non-string `request` are refused by the argument check, before any
  // request text is read.
  EXPECT_EQ(call("logging_request").error, shell::missing_argument_text("logging_request", "request"));
  EXPECT_FALSE(call("logging_request", Json{{"request", 5}}).ok);

  // The generation is read before the three malformed requests; its value at the end shows that
  // none of those refusals took a generation.
  const auto before = context_.private_logging->generation.load();
  EXPECT_EQ(call("logging_request", Json{{"request", R"({"op":"lock"} x)"}}).error, "invalid-data");
  // Operation names match case-sensitively: `Lock` is refused as invalid data.
  EXPECT_EQ(call("logging_request", Json{{"request", R"({"op":"Lock"})"}}).error, "invalid-data");
  // Text one byte over `kMaxRequestTextBytes` is `denied`, not `invalid-data`.
  EXPECT_EQ(call("logging_request", Json{{"request", std::string(logging::kMaxRequestTextBytes + 1, ' ')}}).error,
            "denied");
  EXPECT_EQ(context_.private_logging->generation.load(), before);
  // Whitespace after the object, including newlines and tabs, is accepted.
  EXPECT_TRUE(call("logging_request", Json{{"request", "{\"op\":\"status\"}\n \r\t"}}).ok);
}

TEST_F(LoggingRequestTest, PageLoadCloseAndSessionLockEndTheLease) {
  // Closing comes last: the window and its session watch go with it.
  for (const char* what : {"page-load", "session-lock", "sleep", "close"}) {
    // The first pass finds the state `off` and enrols; every later pass finds the vault locked by
    // the previous event and unlocks it.
    Json enrolled = [&] {
      auto status = reply({{"op", "status"}});
      if (status["state"] == "off") return enroll();
      return reply({{"op", "unlock"}, {"expected", status["revision"]}, {"secret", kPassphrase}});
    }();
    const std::string lease = enrolled["lease"];
    // The touch succeeds first, so the `locked` answer below can come only from the event.
    ASSERT_TRUE(reply({{"op", "touch"}, {"lease", lease}}).is_object()) << what;
    // The count before the event; each of the four events must raise it.
    const std::size_t events = invalidations();
    if (std::string_view(what) == "page-load") shell().load_page();
    if (std::string_view(what) == "close") shell().request_close();
    if (std::string_view(what) == "session-lock") shell().session_change("lock");
    if (std::string_view(what) == "sleep") shell().session_change("sleep");
    EXPECT_GT(invalidations(), events) << what;
    // The locker takes the vault lock on its own thread; a request after it
    // belongs to the new generation and finds the vault locked either way.
    EXPECT_EQ(error({{"op", "touch"}, {"lease", lease}}), "locked") << what;
  }
}

TEST_F(LoggingRequestTest, TheLockerRotatesTheEpochOnItsOwnThread) {
  enroll();
  // The epoch is read straight from the records file, not through the command.
  const std::string epoch = query(records_path(), "SELECT epoch FROM record_vault");
  shell().load_page();
  std::string now = epoch;
  // The locker works on its own thread, so the epoch is polled up to 500 times at 10 ms, about
  // five seconds, before the test gives up.
  for (int i = 0; i < 500 && now == epoch; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    now = query(records_path(), "SELECT epoch FROM record_vault");
  }
  EXPECT_NE(now, epoch);
  logging::PrivateLogging& logging = *context_.private_logging;
  // The vault's fields are read only while `logging.mutex` and a `VaultHeld` are held.
  MutexLock held(logging.mutex);
  const logging::VaultHeld vault_held(logging, *logging.vault);
  EXPECT_FALSE(logging.vault->lease.has_value());
  EXPECT_FALSE(logging.vault->session.has_value());
}

// Commands sent without waiting, in order, and the order their answers came in.
struct Posted {
  // Names in the order their answers arrived.
  std::vector<std::string> order;
  // Each answer, keyed by the name it was sent under.
  std::map<std::string, shell::Answer> answers;
};

// The call returns at once; the callback runs later, while the shell is pumped, and captures
// `posted` by reference, so `posted` must outlive that pumping.
void send(shell::HeadlessShell& shell, Posted& posted, const std::string& name, const std::string& key,
          std::string args_json) {
  // Every command is sent as the `main` window at the page's address.
  shell.send_as(shell::Caller{"main", std::string(shell::HeadlessShell::kPageUri)}, key, std::move(args_json),
                [&posted, name](shell::Answer answer) {
                  posted.order.push_back(name);
                  posted.answers.emplace(name, std::move(answer));
                });
}

// The whole argument text for `logging_request`, in the form `send` takes.
std::string request_args(const Json& body) { return to_json_text(Json{{"request", to_json_text(body)}}); }

// About the largest archive the page restores.
const std::string kLargeBackup(30'000'000, 'A');

TEST_F(LoggingRequestTest, ASmallCommandAfterALargeOneIsAnsweredFirst) {
  const Json enrolled = enroll();
  const Json preview{{"op", "preview-restore"}, {"expected", enrolled["revision"]}, {"lease", enrolled["lease"]},
                     {"secret", kPassphrase}, {"backup", kLargeBackup}};
  const struct {
    const char* what;
    std::string key;
    std::string args_json;
    // Compared as a prefix, so messages with more text after it still match.
    std::string answer;  // the large command's refusal
  } cases[] = {
      {"a preview-restore of 30 MB", "logging_request", request_args(preview), "invalid-data"},
      {"its request text with a byte after the object", "logging_request",
       to_json_text(Json{{"request", to_json_text(preview) + "x"}}), "invalid-data"},
      {"its argument text with a byte after the object", "logging_request", request_args(preview) + "x",
       "arguments of `logging_request`: not JSON: "},
      {"an archive of 30 MB to save, with no export", "logging_save_backup",
       to_json_text(Json{{"contents", kLargeBackup}}), "denied"},
  };
  for (const auto& c : cases) {
    Posted posted;
    // Nothing runs on the pool until the small command has its answer:
    // what is answered meanwhile, the main thread answered alone.
    shell().hold_workers();
    send(shell(), posted, "large", c.key, c.args_json);
    send(shell(), posted, "small", "read_state", "{}");
    shell().pump_until([&] { return posted.answers.contains("small"); });
    // The large command is still unanswered when the small one's answer is in.
    EXPECT_FALSE(posted.answers.contains("large")) << c.what;
    shell().release_workers();
    shell().pump_until([&] { return posted.answers.contains("large"); });
    EXPECT_EQ(posted.order, (std::vector<std::string>{"small", "large"})) << c.what;
    EXPECT_TRUE(posted.answers["small"].ok) << c.what;
    // Each large command in the table is refused; only which refusal, and when, differs between
    // cases.
    EXPECT_FALSE(posted.answers["large"].ok) << c.what;
    EXPECT_TRUE(posted.answers["large"].error.starts_with(c.answer)) << c.what << ": " << posted.answers["large"].error;
  }
}

TEST_F(LoggingRequestTest, RequestsTakeTheirGenerationsInTheOrderTheyArrived) {
  const Json enrolled = enroll();
  {
    // The lock is decoded long before the large preview, yet the preview
    // came first: the lock overtakes it.
    Posted posted;
    shell().hold_workers();
    // The preview is sent first, the lock second, both while the workers are held.
    send(shell(), posted, "preview", "logging_request",
         request_args({{"op", "preview-restore"}, {"expected", enrolled["revision"]}, {"lease", enrolled["lease"]},
                       {"secret", kPassphrase}, {"backup", kLargeBackup}}));
    send(shell(), posted, "lock", "logging_request", request_args({{"op", "lock"}}));
    shell().release_workers();
    shell().pump_until([&] { return posted.answers.size() == 2; });
    // The preview ran after the lock's generation and so found the vault locked.
    EXPECT_EQ(posted.answers["preview"].error, "locked");
    EXPECT_EQ(posted.answers["lock"].value["state"], "locked");
  }
  {
    // A page load after an unlock arrived overtakes it, although the
    // unlock is read only afterwards.
    Posted posted;
    // The revision the unlock needs, read while the vault is locked from the previous block.
    const Json status = reply({{"op", "status"}});
    shell().hold_workers();
    send(shell(), posted, "unlock", "logging_request",
         request_args({{"op", "unlock"}, {"expected", status["revision"]}, {"secret", kPassphrase}}));
    // The page load comes after the unlock was sent but before any worker runs.
    shell().load_page();
    shell().release_workers();
    shell().pump_until([&] { return posted.answers.size() == 1; });
    // The unlock is refused as `locked`, and the status afterwards is still locked.
    EXPECT_EQ(posted.answers["unlock"].error, "locked");
    EXPECT_EQ(reply({{"op", "status"}})["state"], "locked");
  }
}

}  // namespace
}  // namespace orvane::app
