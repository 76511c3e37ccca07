// The `desktop_update` requests end to end against the loopback server: the
// refusal codes and their order, the full road from check to an installer
// step that really installs into a private root, the attack table (each
// refused with its code and nothing installed), cancellation and the
// single running operation.

#include <gtest/gtest.h>
#include <fcntl.h>

#include <future>
#include <thread>

#include "app/update_request.h"
#include "config/app_config.h"
#include "shell/headless/headless_shell.h"
#include "update_fixtures.h"

namespace orvane::desktop_updates::testing {
namespace {

using shell::Answer;
// Drives app::handle_update_request directly with a headless shell, a State at version 0.1.3 and
// an UpdaterEnvironment aimed at the loopback server. Results are observed through the responder's
// Answer, the emitted desktop-update-state events, the server's request log and the installer
// helper's record in a scratch root. Focus, log locking and exit are injected as callbacks, and
// the last two count into atomics, so tests can flip focus and see whether an install went as far
// as locking and exiting. The tests cover the full install road, refusal order, version
// comparison, an attack table, inclusive limits, cancellation and the single running operation.
const std::string kPackagePath = "/downloads/" + kPackageName;

const config::AppConfig& app_config() {
  // Built once on first use and reused by every fixture instance.
  static const config::AppConfig config = config::build_app_config(config::AssetTable{});
  return config;
}

class UpdateFlow : public ::testing::Test {
 public:
  UpdateFlow() {
    environment_.endpoint = server_.address("/updates/stable.json");
    environment_.config_text = config_text();
    // Matches the version the State below starts with, so the status reports 0.1.3 as current.
    environment_.running_version = "0.1.3";
    environment_.fetch.ca_file = fixture("ca.pem");
    environment_.installer.command = {"/usr/bin/python3", ORVANE_UPDATE_HELPER, root_ / "root"};
    environment_.installer.temp_base = root_ / "tmp";
    std::filesystem::create_directories(root_ / "root");
    std::filesystem::create_directories(root_ / "tmp");
    // A copy in the server's folder lets attack rows overwrite or flip bytes in it; the attack
    // loop restores it from the fixture after each row.
    package_ = server_.folder() / kPackageName;
    write_file(package_, read_file(fixture(kPackageName)));
  }

  // Answers the request as the page would see it: the status's JSON, or the
  // rejection text.
  Answer request(const Json& request, const std::string& label = "main") {
    // The responder stores the answer; handle_update_request is called on this thread, so any
    // answer arrives before it returns.
    Answer answer;
    bool answered = false;
    shell::Invocation call{"desktop_update", Json{{"request", request}},
                           shell::Responder([&](Answer a) {
                             answer = std::move(a);
                             answered = true;
                           }),
                           label};
    app::handle_update_request(services_, updates_, call);
    // An install that requests an exit gives no answer, so a missing answer is accepted only once
    // exits_ has counted; the default Answer is then returned.
    EXPECT_TRUE(answered || exits_ > 0);
    return answer;
  }
  std::future<Answer> request_later(const Json& body) {
    // launch::async runs the request on its own thread so the test can cancel or race it; the
    // returned future's destructor waits, which keeps `this` alive long enough.
    return std::async(std::launch::async, [this, body] { return request(body); });
  }
  // For example, a refusal with error "busy" gives "refused:busy", a status whose error is
  // "network" gives "error:network", and a status with null error gives its phase, such as
  // "ready".
  static std::string outcome(const Answer& answer) {
    if (!answer.ok) return "refused:" + answer.error;
    const Json& phase = answer.value["phase"];
    return answer.value["error"].is_string() ? "error:" + answer.value["error"].get<std::string>()
                                             : phase.get<std::string>();
  }
  Answer check() { return request({{"op", "check"}}); }
  Answer download(const std::string& token) { return request({{"op", "download"}, {"token", token}}); }
  Answer install(const std::string& token) { return request({{"op", "install"}, {"token", token}}); }
  // With no token in the state this yields "", which the handler refuses as stale-update.
  std::string token() { return status().token.value_or(""); }
  desktop_updates::UpdateStatus status() {
    // Copies the status under the update mutex so it is not read while a worker writes it.
    MutexLock lock(updates_.mutex);
    return updates_.status;
  }

  // The manifest announcing `version` with the package at `url`.
  void announce(const std::string& version, const std::string& url, const std::string& signature,
                Json extra = Json::object()) {
    // The release sits under the platform key linux-x86_64-deb; extra keys are merged at the top
    // level and overwrite existing ones.
    Json manifest = {{"version", version},
                     {"platforms", {{"linux-x86_64-deb", {{"url", url}, {"signature", signature}}}}}};
    for (auto& [key, value] : extra.items()) manifest[key] = value;
    server_.serve_text("/updates/stable.json", to_json_text(manifest));
  }
  // The real package, correctly signed, announced at its expected address.
  void announce_good_release(Json serve = Json::object()) {
    // The signature is made over package_ as it is now, so a later change to the file breaks it.
    announce("2.0.1", server_.address(kPackagePath), sign(package_, {.trusted_comment = version_comment("2.0.1")}));
    // `serve` carries server options such as chunk size, delay or mode into the package route.
    server_.serve_file(kPackagePath, package_, std::move(serve));
  }
  std::vector<Json> events() {
    std::vector<Json> states;
    for (auto& event : shell_.emitted()) {
      if (event.event == "desktop-update-state") states.push_back(event.payload);
    }
    return states;
  }
  int package_requests() const {
    const auto requests = server_.requests();
    // Counts log lines equal to the package path, meaning package fetches only.
    return static_cast<int>(std::count(requests.begin(), requests.end(), kPackagePath));
  }
  bool installer_ran() const { return std::filesystem::exists(root_ / "root/record.json"); }
  // The installer's temp base must end empty after both a completed and a failed install.
  bool temp_folders_left() const { return !std::filesystem::is_empty(root_.path() / "tmp"); }

  ScratchFolder root_;
  HttpsServer server_;
  std::string package_;
  shell::HeadlessShell shell_{app_config(), shell::AppHandlers{}};
  State updates_{"0.1.3"};
  UpdaterEnvironment environment_;
  // nullopt stands for a focus that could not be read, which is refused like false.
  std::optional<bool> focused_ = true;
  std::atomic<int> locks_{0}, exits_{0};
  // The three callbacks are the focus query, the log lock and the exit request, in that order.
  app::UpdateServices services_{shell_, environment_, [this] { return focused_; }, [this] { ++locks_; },
                                [this] { ++exits_; }};
};

TEST_F(UpdateFlow, ChecksDownloadsAndHandsThePackageToADetachedInstallerStep) {
  // A 4096-byte chunk size makes the download report progress several times.
  announce_good_release({{"chunk", 4096}});
  EXPECT_EQ(request({{"op", "status"}}).value, update_status_to_json(status()));
  const Answer checked = check();
  ASSERT_EQ(outcome(checked), "available");
  EXPECT_EQ(checked.value["version"], "2.0.1");
  EXPECT_EQ(checked.value["downloaded"], 0);
  EXPECT_TRUE(checked.value["total"].is_null());
  const std::string release = checked.value["token"].get<std::string>();
  // The token is checked for length 36.
  EXPECT_EQ(release.size(), 36u);

  const Answer downloaded = download(release);
  ASSERT_EQ(outcome(downloaded), "ready");
  const auto size = std::filesystem::file_size(package_);
  EXPECT_EQ(downloaded.value["downloaded"], size);
  EXPECT_EQ(downloaded.value["total"], size);
  EXPECT_EQ(downloaded.value["token"], release);
  // Events: checking, available, downloading, then progress from 0 per chunk, then ready.
  const auto states = events();
  // At least six events: checking, available, downloading, progress at 0 with the total, at least
  // one later progress, then ready.
  ASSERT_GE(states.size(), 6u);
  EXPECT_EQ(states[0]["phase"], "checking");
  EXPECT_EQ(states[1]["phase"], "available");
  EXPECT_EQ(states[2]["phase"], "downloading");
  EXPECT_EQ(states[3]["downloaded"], 0);
  EXPECT_EQ(states[3]["total"], size);
  EXPECT_EQ(states.back()["phase"], "ready");
  // Exactly one manifest fetch and one package fetch; the check does not fetch the package.
  EXPECT_EQ(server_.requests(), (std::vector<std::string>{"/updates/stable.json", kPackagePath}));

  // A descriptor of ours without close-on-exec must not reach the step.
  const int leaked = ::open("/dev/null", O_RDONLY);
  // This install locks the log and requests the exit, so it gets no answer; the phase becomes
  // Installed before the step finishes.
  install(release);
  ::close(leaked);
  EXPECT_EQ(locks_, 1);
  EXPECT_EQ(exits_, 1);
  EXPECT_EQ(status().phase, Phase::Installed);
  // Polls up to 30 s, since the step is detached from this process.
  for (int i = 0; i < 600 && !installer_ran(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(installer_ran());
  auto record = parse_json_strict(read_file(root_ / "root/record.json"));
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)["own_session"], true);
  // Only standard input, output and error reach the step, so the descriptor opened above was not
  // inherited; own_session and parent show it runs in its own session with this process as parent.
  EXPECT_EQ((*record)["descriptors"], Json::array({0, 1, 2}));
  // The helper reports the private folder as 0700 and the handed-over package as 0600.
  EXPECT_EQ((*record)["folder_mode"], 0700);
  EXPECT_EQ((*record)["package_mode"], 0600);
  EXPECT_EQ((*record)["package_name"], kPackageName);
  EXPECT_EQ((*record)["parent"], ::getpid());
  EXPECT_EQ((*record)["dpkg"], 0) << read_file(root_ / "root/dpkg.log");
  EXPECT_FALSE(temp_folders_left());
  const std::string admin = "--admindir=" + (root_ / "root/var/lib/dpkg");
  // dpkg-query against the private admin directory succeeds only if the fixture package was
  // registered there.
  EXPECT_EQ(run({"dpkg-query", admin, "-W", "orvane-fixture"}), 0);
  EXPECT_TRUE(std::filesystem::exists(root_ / "root/usr/share/doc/orvane-fixture/marker"));
}

TEST_F(UpdateFlow, AFailedInstallerStartLeavesTheProgramRunningAndNothingBehind) {
  announce_good_release();
  ASSERT_EQ(outcome(check()), "available");
  ASSERT_EQ(outcome(download(token())), "ready");
  // A missing installer program makes the start fail: the answer is an install-failed error, no
  // exit is requested, and the temp base is left empty.
  environment_.installer.command = {root_ / "no-such-installer"};
  EXPECT_EQ(outcome(install(token())), "error:install-failed");
  EXPECT_EQ(exits_, 0);
  EXPECT_FALSE(temp_folders_left());
  // The failure cleared the token, so any later install is stale.
  EXPECT_EQ(outcome(install("")), "refused:stale-update");
}

TEST_F(UpdateFlow, RefusesInTheirOrderAndChangesNothing) {
  // A call labelled with another window is denied before the op is looked at, even for status and
  // cancel.
  EXPECT_EQ(outcome(request({{"op", "status"}}, "other")), "refused:denied");
  EXPECT_EQ(outcome(request({{"op", "cancel"}}, "other")), "refused:denied");
  // Before any check there is no token to match, so download and install are stale.
  EXPECT_EQ(outcome(download("x")), "refused:stale-update");
  EXPECT_EQ(outcome(install("x")), "refused:stale-update");
  EXPECT_TRUE(events().empty());

  announce_good_release();
  const std::string first = check().value["token"].get<std::string>();
  // Each check issues a new token and the previous one stops matching.
  const std::string second = check().value["token"].get<std::string>();
  EXPECT_NE(first, second);
  EXPECT_EQ(outcome(download(first)), "refused:stale-update");
  ASSERT_EQ(outcome(download(second)), "ready");
  const std::size_t before = events().size();
  focused_ = false;
  // Both an unfocused and an unknown focus are denied, and neither locks, emits nor leaves the
  // Ready phase.
  EXPECT_EQ(outcome(install(second)), "refused:denied");
  focused_ = std::nullopt;
  EXPECT_EQ(outcome(install(second)), "refused:denied");
  EXPECT_EQ(outcome(install(first)), "refused:stale-update");  // the token before the focus
  // Refusals emit no state events.
  EXPECT_EQ(events().size(), before);
  EXPECT_EQ(status().phase, Phase::Ready);
  EXPECT_EQ(locks_, 0);
  {
    MutexLock lock(updates_.mutex);
    // The phase is forced to Installing directly, without a real install.
    updates_.status.phase = Phase::Installing;
  }
  // While installing, even cancel is refused as busy.
  EXPECT_EQ(outcome(request({{"op", "cancel"}})), "refused:busy");
  EXPECT_EQ(outcome(install("wrong")), "refused:busy");  // busy before the token and the focus
}

// The focus answer comes from the main thread, and the main thread may be
// waiting for the update lock (a close request asks whether an installation
// runs) at that very moment: the focus must be read without that lock held.
TEST_F(UpdateFlow, TheFocusIsReadWhileTheMainThreadMayWaitForTheUpdateLock) {
  announce_good_release();
  const std::string release = check().value["token"].get<std::string>();
  std::thread main_thread;
  // The replacement focus query starts a thread that calls update_installing and waits up to 3 s
  // for it. If the handler held the update lock while asking, that thread would block, the query
  // would answer nullopt and the install would be denied instead of reaching not-downloaded.
  services_.calling_window_focused = [this, &main_thread]() -> std::optional<bool> {
    auto answered = std::make_shared<std::promise<bool>>();
    auto answer = answered->get_future();
    main_thread = std::thread([this, answered] {
      (void)app::update_installing(&updates_);
      answered->set_value(true);
    });
    if (answer.wait_for(std::chrono::seconds(3)) != std::future_status::ready) return std::nullopt;
    return answer.get();
  };
  EXPECT_EQ(outcome(install(release)), "error:not-downloaded");
  // The thread is assigned inside the callback and must be joined before it goes out of scope.
  main_thread.join();
}

TEST_F(UpdateFlow, AnInstallOfAReleaseNeverDownloadedEndsNotDownloaded) {
  announce_good_release();
  const std::string release = check().value["token"].get<std::string>();
  // An install in the available phase, with nothing downloaded, ends in a not-downloaded error and
  // clears the token.
  const Answer answer = install(release);
  EXPECT_EQ(outcome(answer), "error:not-downloaded");
  EXPECT_TRUE(answer.value["token"].is_null());
  EXPECT_EQ(outcome(install(release)), "refused:stale-update");
  EXPECT_EQ(locks_, 0);
}

TEST_F(UpdateFlow, OlderAndEqualVersionsAreCurrent) {
  // Equal, lower patch, 0.1.03 as equal to 0.1.3, lower minor, and a pre-release of 0.1.3 all
  // count as not newer.
  for (const char* version : {"0.1.3", "0.1.2", "0.1.03", "0.0.9", "0.1.3-rc.1"}) {
    announce(version, server_.address(kPackagePath), sign(package_, {.trusted_comment = version_comment(version)}));
    const Answer answer = check();
    EXPECT_EQ(outcome(answer), "current") << version;
    EXPECT_TRUE(answer.value["token"].is_null()) << version;
    EXPECT_TRUE(answer.value["version"].is_null()) << version;
  }
}

// One row of the attack table: what the server offers, and the code the
// check or the download ends with.
struct Attack {
  std::string name;
  // Sets up server routes, the manifest and environment changes for the row, before the check
  // runs.
  std::function<void(UpdateFlow&)> arrange;
  std::string code;  // "error:<code>" of the check, or of the download when the check passes
};

class UpdateAttacks : public UpdateFlow {
 public:
  // Signs `file` with the release key and a trusted comment naming `version`.
  std::string offered(const std::string& version, const std::string& file) {
    return sign(file, {.trusted_comment = version_comment(version)});
  }
  // Takes the real package and pads it with zero bytes or cuts it, so the file is exactly `bytes`
  // long.
  std::string sized_file(std::uint64_t bytes) {
    const std::string path = server_.folder() / ("sized-" + std::to_string(bytes));
    std::string content = read_file(package_);
    content.resize(bytes, '\0');
    write_file(path, content);
    return path;
  }
  void run_attack(const Attack& attack) {
    SCOPED_TRACE(attack.name);
    attack.arrange(*this);
    Answer answer = check();
    // Only a check that reaches available goes on to download, so each row is judged at the step
    // where it fails.
    if (outcome(answer) == "available") answer = download(answer.value["token"].get<std::string>());
    EXPECT_EQ(outcome(answer), attack.code);
    // Whatever the failure, the token is cleared, a later install is stale, and nothing is
    // installed or locked.
    EXPECT_TRUE(answer.value["token"].is_null());
    EXPECT_EQ(outcome(install(token())), "refused:stale-update");
    EXPECT_FALSE(installer_ran());
    EXPECT_EQ(locks_, 0);
  }
};

TEST_F(UpdateAttacks, EachIsRefusedWithItsCodeAndNothingIsInstalled) {
  const std::vector<Attack> attacks = {
      {"package of the limit plus one byte, announced",
       [](UpdateFlow& t) {
         // The arrange callback receives an UpdateFlow&, but the fixture object is an
         // UpdateAttacks, so the downcast reaches sized_file and offered.
         auto& self = static_cast<UpdateAttacks&>(t);
         // kMaxPackageBytes + 1 is exactly one byte over the limit, with a matching valid
         // signature.
         const std::string big = self.sized_file(kMaxPackageBytes + 1);
         self.announce("2.0.1", self.server_.address(kPackagePath), self.offered("2.0.1", big));
         self.server_.serve_file(kPackagePath, big);
       },
       "error:too-large"},
      {"package of the limit plus one byte, chunked",
       [](UpdateFlow& t) {
         auto& self = static_cast<UpdateAttacks&>(t);
         const std::string big = self.sized_file(kMaxPackageBytes + 1);
         self.announce("2.0.1", self.server_.address(kPackagePath), self.offered("2.0.1", big));
         // In chunked mode no length is announced, so the limit must be enforced on the bytes as
         // they arrive.
         self.server_.serve_file(kPackagePath, big, {{"mode", "chunked"}, {"chunk", 1 << 20}});
       },
       "error:too-large"},
      {"endless chunked package",
       [](UpdateFlow& t) {
         t.announce_good_release();
         // The route is replaced after announce_good_release, so the package path streams without
         // end.
         t.server_.route(kPackagePath, {{"mode", "endless"}, {"chunk", 1 << 20}});
       },
       "error:too-large"},
      {"slow drip past the total time-out",
       [](UpdateFlow& t) {
         t.announce_good_release({{"mode", "drip"}, {"delay", 0.05}});
         // Dripping with 0.05 s delays stays under any per-read wait but passes the 1.5 s total;
         // the loop restores 120 s afterwards.
         t.environment_.fetch.total_timeout = std::chrono::milliseconds(1'500);
       },
       "error:network"},
      {"redirected manifest",
       [](UpdateFlow& t) {
         // A 302 to another path on the same server ends the check with a network error.
         t.server_.serve_text("/updates/stable.json", "",
                              {{"status", 302}, {"headers", {{"Location", t.server_.address("/elsewhere.json")}}}});
       },
       "error:network"},
      {"manifest over its limit",
       [](UpdateFlow& t) {
         // About 70,000 bytes of padding push the manifest over its size limit, even though its
         // version is older.
         t.server_.serve_text("/updates/stable.json", R"({"version":"0.1.2","pad":")" + std::string(70'000, 'a') + "\"}");
       },
       "error:too-large"},
      {"http package address",
       [](UpdateFlow& t) {
         // The placeholder signature is never verified, because the package address is refused
         // first.
         t.announce("2.0.1", "http://localhost:" + std::to_string(t.server_.port()) + kPackagePath, "s");
       },
       "error:untrusted-package"},
      {"package on another origin (host spelled otherwise)",
       [](UpdateFlow& t) {
         t.announce("2.0.1", "https://127.0.0.1:" + std::to_string(t.server_.port()) + kPackagePath, "s");
       },
       "error:untrusted-package"},
      {"package outside /downloads/",
       [](UpdateFlow& t) {
         // A path with ".." that leaves /downloads/ is refused.
         t.announce("2.0.1", t.server_.address("/downloads/../evil/" + kPackageName), "s");
       },
       "error:untrusted-package"},
      {"package named for another version",
       [](UpdateFlow& t) { t.announce("2.0.2", t.server_.address(kPackagePath), "s"); }, "error:untrusted-package"},
      {"signature by another key",
       [](UpdateFlow& t) {
         t.announce("2.0.1", t.server_.address(kPackagePath),
                    sign(t.package_, {.key = "other", .trusted_comment = version_comment("2.0.1")}));
         t.server_.serve_file(kPackagePath, t.package_);
       },
       "error:untrusted-package"},
      {"signature without a version statement",
       [](UpdateFlow& t) {
         // Without a trusted comment the default one carries no version statement, which is
         // refused.
         t.announce("2.0.1", t.server_.address(kPackagePath), sign(t.package_));
         t.server_.serve_file(kPackagePath, t.package_);
       },
       "error:untrusted-package"},
      {"signature stating another version",
       [](UpdateFlow& t) {
         t.announce("2.0.1", t.server_.address(kPackagePath),
                    sign(t.package_, {.trusted_comment = version_comment("0.1.2")}));
         t.server_.serve_file(kPackagePath, t.package_);
       },
       "error:untrusted-package"},
      {"flipped bit in the package",
       [](UpdateFlow& t) {
         const std::string signature = sign(t.package_, {.trusted_comment = version_comment("2.0.1")});
         std::string bytes = read_file(t.package_);
         // XOR with 0x10 flips one bit in the middle byte after signing, so the signature no
         // longer matches.
         bytes[bytes.size() / 2] ^= 0x10;
         write_file(t.package_, bytes);
         t.announce("2.0.1", t.server_.address(kPackagePath), signature);
         t.server_.serve_file(kPackagePath, t.package_);
       },
       "error:untrusted-package"},
      {"signed file that is no Debian package",
       [](UpdateFlow& t) {
         // The file is correctly signed but is not a Debian package, so the format is checked
         // separately and gives invalid-package.
         write_file(t.package_, "MZ\x90\x00 a signed Windows program");
         t.announce("2.0.1", t.server_.address(kPackagePath),
                    sign(t.package_, {.trusted_comment = version_comment("2.0.1")}));
         t.server_.serve_file(kPackagePath, t.package_);
       },
       "error:invalid-package"},
      {"signature text over its limit",
       [](UpdateFlow& t) { t.announce("2.0.1", t.server_.address(kPackagePath), std::string(2'049, 'A')); },
       "error:invalid-manifest"},
      {"notes over their limit in bytes",
       [](UpdateFlow& t) {
         std::string notes;
         // 4,000 two-byte characters make 8,000 bytes; the extra "x" makes 8,001, one over, while
         // LimitsAreInclusive accepts exactly 8,000.
         for (int i = 0; i < 4'000; ++i) notes += "\xC3\xA9";
         t.announce("2.0.1", t.server_.address(kPackagePath), "s", {{"notes", notes + "x"}});
       },
       "error:invalid-manifest"},
  };
  // After each row the state goes back to idle under the lock, and the time-out and the package
  // file are restored, so no row affects the next.
  for (const Attack& attack : attacks) {
    run_attack(attack);
    {
      MutexLock lock(updates_.mutex);
      reset_to_idle(updates_);
    }
    environment_.fetch.total_timeout = std::chrono::milliseconds(120'000);
    write_file(package_, read_file(fixture(kPackageName)));
  }
}

TEST_F(UpdateFlow, LimitsAreInclusive) {
  std::string notes;
  // The same 8,000 bytes of notes that fail with one extra byte in the attack table.
  for (int i = 0; i < 4'000; ++i) notes += "\xC3\xA9";
  const std::string signature = sign(package_, {.trusted_comment = version_comment("2.0.1")});
  // Guards that the real signature stays under the signature text limit.
  ASSERT_LT(signature.size(), 2'048u);
  announce("2.0.1", server_.address(kPackagePath), signature, {{"notes", notes}});
  EXPECT_EQ(outcome(check()), "available");
  EXPECT_EQ(status().notes, notes);
}

TEST_F(UpdateFlow, AnHttpEndpointIsRefusedBeforeAnyRequest) {
  // An http endpoint fails as configuration before any request, as the empty log shows.
  environment_.endpoint = "http://localhost:" + std::to_string(server_.port()) + "/updates/stable.json";
  EXPECT_EQ(outcome(check()), "error:configuration");
  EXPECT_TRUE(server_.requests().empty());
  environment_.endpoint = server_.address("/updates/stable.json");
  // A pubkey that is not a string is also a configuration error, with no request sent.
  environment_.config_text = R"({"plugins":{"updater":{"pubkey":7}}})";
  EXPECT_EQ(outcome(check()), "error:configuration");
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(UpdateFlow, ACancelDuringADownloadAnswersIdleAndSilencesTheDownload) {
  // 512-byte chunks every 0.1 s keep the download running long enough to cancel it midway.
  announce_good_release({{"chunk", 512}, {"delay", 0.1}});
  const std::string release = check().value["token"].get<std::string>();
  auto running = request_later({{"op", "download"}, {"token", release}});
  // Waits up to 600 × 20 ms for a progress event with bytes counted, so the cancel lands
  // mid-download.
  for (int i = 0; i < 600; ++i) {
    const auto states = events();
    if (!states.empty() && states.back()["downloaded"].get<std::uint64_t>() > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const Answer cancelled = request({{"op", "cancel"}});
  // The cancel answers idle with the count reset to 0, and the running download answers
  // refused:cancelled.
  EXPECT_EQ(outcome(cancelled), "idle");
  EXPECT_EQ(cancelled.value["downloaded"], 0);
  EXPECT_EQ(outcome(running.get()), "refused:cancelled");
  const std::size_t after = events().size();
  EXPECT_EQ(events().back()["phase"], "idle");
  // No events may arrive after the cancel, so the stopped download stays silent.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(events().size(), after);
  // Cancelling cleared the token.
  EXPECT_EQ(outcome(download(release)), "refused:stale-update");
}

TEST_F(UpdateFlow, OnlyOneOperationRunsAtATime) {
  // Dripping the manifest keeps the first check running.
  server_.serve_text("/updates/stable.json", R"({"version":"0.1.2"})", {{"mode", "drip"}, {"delay", 0.2}});
  auto first = request_later({{"op", "check"}});
  // The first event means the check has started and holds the operation.
  for (int i = 0; i < 600 && events().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(outcome(check()), "refused:busy");
  EXPECT_EQ(outcome(download("x")), "refused:busy");
  EXPECT_EQ(outcome(install("x")), "refused:busy");
  // Status and cancel still answer while the check is busy; the cancel ends the first check as
  // cancelled.
  EXPECT_EQ(outcome(request({{"op", "status"}})), "checking");
  EXPECT_EQ(outcome(request({{"op", "cancel"}})), "idle");
  EXPECT_EQ(outcome(first.get()), "refused:cancelled");
}

TEST_F(UpdateFlow, ADownloadCutShortKeepsTheReleaseShownAndTheBytesCounted) {
  // The server announces 1,000,000 bytes but sends only the package, so the connection ends short.
  announce_good_release({{"mode", "short"}, {"announce", 1'000'000}});
  const std::string release = check().value["token"].get<std::string>();
  const Answer answer = download(release);
  // The release stays shown with its version, the token is cleared, downloaded counts the bytes
  // received, and total keeps the announced length.
  EXPECT_EQ(outcome(answer), "error:network");
  EXPECT_TRUE(answer.value["token"].is_null());
  EXPECT_EQ(answer.value["version"], "2.0.1");
  EXPECT_EQ(answer.value["downloaded"], std::filesystem::file_size(package_));
  EXPECT_EQ(answer.value["total"], 1'000'000);
}

}  // namespace
}  // namespace orvane::desktop_updates::testing
