// `desktop_update` on the page's whole road: the permission gate, the
// dispatcher's worker, the focus read on the main thread, the private log
// locked before the hand-over and the program's exit with 0 after it.

#include <gtest/gtest.h>

#include <thread>

#include "../app/app_fixture.h"
#include "app/update_request.h"
#include "update_fixtures.h"

namespace orvane::desktop_updates::testing {
namespace {


class UpdateCommand : public app::testing::AppFixture {
 protected:
  UpdateCommand() {
    UpdaterEnvironment environment = app::shipped_updater_environment(config_);
    environment.endpoint = server_.address("/updates/stable.json");
    environment.config_text = config_text();
    environment.fetch.ca_file = fixture("ca.pem");
    // The helper runs under python3 and installs into the scratch root rather than the system, so
    // the test can read its record.json afterwards.
    environment.installer.command = {"/usr/bin/python3", ORVANE_UPDATE_HELPER, scratch_ / "root"};
    environment.installer.temp_base = scratch_ / "tmp";
    std::filesystem::create_directories(scratch_ / "root");
    std::filesystem::create_directories(scratch_ / "tmp");
    context_.updater = environment;
    // The package is copied into the server's own folder so that the route and the signature both
    // refer to the same served file.
    const std::string package = server_.folder() / kPackageName;
    write_file(package, read_file(fixture(kPackageName)));
    server_.serve_file("/downloads/" + kPackageName, package);
    // The trusted comment states version 2.0.1 and the package file name, matching the manifest's
    // version field.
    server_.serve_text("/updates/stable.json",
                       to_json_text({{"version", "2.0.1"},
                                     {"url", server_.address("/downloads/" + kPackageName)},
                                     {"signature", sign(package, {.trusted_comment = version_comment("2.0.1")})}}));
  }
  shell::Answer update(const Json& request) { return call("desktop_update", {{"request", request}}); }
  int events(const std::string& name) {
    int count = 0;
    // The bool comparison adds 0 or 1, so the count is the number of events with exactly this
    // name.
    for (auto& event : shell().emitted()) count += event.event == name;
    return count;
  }

  ScratchFolder scratch_;
  HttpsServer server_;
};

TEST_F(UpdateCommand, StartsIdleAndRefusesMalformedRequestsAtTheGate) {
  start();
  ASSERT_TRUE(prepared_) << prepared_.error();
  const shell::Answer status = update({{"op", "status"}});
  ASSERT_TRUE(status.ok) << status.error;
  EXPECT_EQ(to_json_text(status.value),
            R"({"phase":"idle","currentVersion":"0.1.3","version":null,"notes":null,"token":null,)"
            R"("downloaded":0,"total":null,"error":null})");
  // The refused cases are a download without a token, a download with an extra key, an unknown op,
  // a non-string op and an empty object; each error must name the command.
  for (const Json& bad : {Json{{"op", "download"}}, Json{{"op", "download"}, {"token", "t"}, {"x", 1}},
                          Json{{"op", "nothing"}}, Json{{"op", 5}}, Json::object()}) {
    const shell::Answer refused = update(bad);
    EXPECT_FALSE(refused.ok) << bad;
    EXPECT_NE(refused.error.find("desktop_update"), std::string::npos) << refused.error;
  }
  // An extra key on a check is accepted, while the same on a download is refused above.
  EXPECT_TRUE(update({{"op", "check"}, {"extra", true}}).ok);
}

TEST_F(UpdateCommand, AnInstallLocksThePrivateLogAndExitsWithZeroAfterTheStepStarted) {
  start();
  ASSERT_TRUE(prepared_) << prepared_.error();
  const shell::Answer checked = update({{"op", "check"}});
  ASSERT_EQ(checked.value["phase"], "available") << checked.value;
  const std::string token = checked.value["token"].get<std::string>();
  ASSERT_EQ(update({{"op", "download"}, {"token", token}}).value["phase"], "ready");

  // Unfocused: the install is denied before anything irreversible, so neither the exit nor the log
  // invalidation may have happened.
  shell().window()->focused = false;
  EXPECT_EQ(update({{"op", "install"}, {"token", token}}).error, "denied");
  EXPECT_FALSE(shell().exit_code());
  EXPECT_EQ(events("logging-invalidated"), 0);

  shell().window()->focused = true;
  const shell::Answer installing = update({{"op", "install"}, {"token", token}});
  EXPECT_FALSE(installing.ok);  // no answer: the program is on its way out
  EXPECT_EQ(shell().exit_code(), 0);
  EXPECT_EQ(events("logging-invalidated"), 1);
  // The installer step runs detached and can finish after the exit was requested, so this polls
  // for up to 600 × 50 ms = 30 s.
  for (int i = 0; i < 600 && !std::filesystem::exists(scratch_ / "root/record.json"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  auto record = parse_json_strict(read_file(scratch_ / "root/record.json"));
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)["dpkg"], 0);
}

}  // namespace
}  // namespace orvane::desktop_updates::testing
