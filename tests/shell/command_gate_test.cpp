// The road every page command takes, driven through the headless shell: the
// permission check, the strict argument object, the framework keys and the
// hand-over to the dispatcher.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "shell/headless/headless_shell.h"

namespace orvane::shell {
namespace {

using namespace std::string_literals;

class CommandGateTest : public ::testing::Test {
 protected:
  CommandGateTest() : config_(config::build_app_config(config::AssetTable{})) {}

  HeadlessShell& shell() {
    if (!shell_) {
      AppHandlers handlers;
      handlers.allow_navigation = [](std::string_view url) {
        return url.starts_with("clock://localhost/");
      };
      handlers.dispatch = [this](Invocation& call) {
        dispatched_.push_back(call.command);
        if (call.command != "read_state") return false;
        call.responder.resolve(Json{{"revision", "empty"}, {"data", nullptr}});
        return true;
      };
      handlers.holds_secrets = holds_secrets_;
      shell_ = std::make_unique<HeadlessShell>(config_, std::move(handlers));
    }
    return *shell_;
  }

  config::AppConfig config_;
  std::function<bool(std::string_view)> holds_secrets_;
  std::vector<std::string> dispatched_;
  std::unique_ptr<HeadlessShell> shell_;
};

TEST_F(CommandGateTest, GrantedCommandReachesTheDispatcherAndItsAnswerThePage) {
  Answer answer = shell().call("read_state");
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_EQ(answer.value, (Json{{"revision", "empty"}, {"data", nullptr}}));
  EXPECT_EQ(dispatched_, std::vector<std::string>{"read_state"});
}

// Which commands make the main thread zero its vector registers.
TEST_F(CommandGateTest, FrameworkKeysHoldNoSecretAndProgramKeysDoUnlessTheProgramSaysSo) {
  EXPECT_TRUE(shell().gate().holds_secrets("read_state"));
  EXPECT_FALSE(shell().gate().holds_secrets("plugin:window|is_fullscreen"));
  EXPECT_FALSE(shell().gate().holds_secrets("plugin:event|listen"));
}

TEST_F(CommandGateTest, TheProgramSaysWhichOfItsCommandsHoldNoSecret) {
  holds_secrets_ = [](std::string_view key) { return key != "read_state"; };
  EXPECT_FALSE(shell().gate().holds_secrets("read_state"));
  EXPECT_TRUE(shell().gate().holds_secrets("logging_request"));
  EXPECT_FALSE(shell().gate().holds_secrets("plugin:notification|request_permission"));
  Answer answer = shell().call("read_state");
  EXPECT_TRUE(answer.ok) << answer.error;
}

TEST_F(CommandGateTest, RefusedCallersNeverReachTheDispatcher) {
  struct Case {
    const char* name;
    Caller caller;
    std::string key;
  };
  const Case cases[] = {
      {"command granted to nobody", {"main", "clock://localhost/index.html"}, "logging_share_card"},
      {"name without a command", {"main", "clock://localhost/index.html"}, "acceptance_update"},
      {"event emission", {"main", "clock://localhost/index.html"}, "plugin:event|emit"},
      {"other window", {"other", "clock://localhost/index.html"}, "read_state"},
      {"remote page", {"main", "https://example.org/"}, "read_state"},
      {"letter case", {"main", "clock://localhost/index.html"}, "Read_State"},
      {"name then a NUL and more", {"main", "clock://localhost/index.html"}, "read_state\0xyz"s},
      {"name then a NUL", {"main", "clock://localhost/index.html"}, "read_state\0"s},
      {"framework key then a NUL", {"main", "clock://localhost/index.html"}, "plugin:event|listen\0"s},
  };
  for (const Case& c : cases) {
    Answer answer = shell().call_as(c.caller, c.key, "{}");
    EXPECT_FALSE(answer.ok) << c.name;
    EXPECT_EQ(answer.error, "Command " + c.key + " not allowed by ACL") << c.name;
  }
  EXPECT_TRUE(dispatched_.empty());
}

TEST_F(CommandGateTest, ArgumentObjectIsReadStrictly) {
  const Caller page{"main", "clock://localhost/index.html"};
  for (const std::string& args : {R"({"a":1,"a":2})"s, "[]"s, "{"s, "\xEF\xBB\xBF{}"s, "{} x"s, "{}\0"s,
                                  "{}\0x"s, "{} \0 {\"this is\": not json"s, "\0{}"s}) {
    Answer answer = shell().call_as(page, "read_state", args);
    EXPECT_FALSE(answer.ok) << args;
    EXPECT_TRUE(answer.error.starts_with("arguments of `read_state`: ")) << answer.error;
  }
  EXPECT_TRUE(dispatched_.empty());
}

TEST_F(CommandGateTest, GrantedNameTheProgramDoesNotKnowGetsTheShellText) {
  Answer answer = shell().call("system_time_zone");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, "no command `system_time_zone`");
}

TEST_F(CommandGateTest, EventsReachListenersUntilTheyUnlisten) {
  Answer listened = shell().call(
      "plugin:event|listen", {{"event", "clock-heartbeat"}, {"target", {{"kind", "Any"}}}, {"handler", 7}});
  ASSERT_TRUE(listened.ok) << listened.error;
  const auto id = listened.value.get<std::uint64_t>();
  auto deliveries = shell().events().deliveries("clock-heartbeat");
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].handler, 7u);
  EXPECT_EQ(deliveries[0].listener, id);
  EXPECT_TRUE(shell().events().deliveries("logging-invalidated").empty());

  Answer unlistened =
      shell().call("plugin:event|unlisten", {{"event", "clock-heartbeat"}, {"eventId", id}});
  ASSERT_TRUE(unlistened.ok) << unlistened.error;
  EXPECT_TRUE(shell().events().deliveries("clock-heartbeat").empty());
}

TEST_F(CommandGateTest, ReloadForgetsTheOldPagesListeners) {
  ASSERT_TRUE(shell()
                  .call("plugin:event|listen",
                        {{"event", "clock-heartbeat"}, {"target", {{"kind", "Any"}}}, {"handler", 1}})
                  .ok);
  shell().load_page();
  EXPECT_TRUE(shell().events().deliveries("clock-heartbeat").empty());
}

TEST_F(CommandGateTest, FullScreenKeysDriveWindowMain) {
  Answer set = shell().call("plugin:window|set_fullscreen", {{"label", "main"}, {"value", true}});
  ASSERT_TRUE(set.ok) << set.error;
  EXPECT_EQ(shell().window()->calls, std::vector<std::string>{"fullscreen:on"});
  Answer is = shell().call("plugin:window|is_fullscreen", {{"label", "main"}});
  ASSERT_TRUE(is.ok) << is.error;
  EXPECT_EQ(is.value, true);
}

TEST_F(CommandGateTest, FrameworkKeyArgumentsAreChecked) {
  struct Case {
    const char* key;
    Json args;
    const char* error;
  };
  const Case cases[] = {
      {"plugin:window|set_fullscreen", {{"label", "main"}},
       "argument `value` of `plugin:window|set_fullscreen`: missing"},
      {"plugin:window|set_fullscreen", {{"label", "main"}, {"value", "yes"}},
       "argument `value` of `plugin:window|set_fullscreen`: must be true or false, not a string"},
      {"plugin:event|listen", {{"event", "clock-heartbeat"}, {"target", {{"kind", "Any"}}}, {"handler", -1}},
       "argument `handler` of `plugin:event|listen`: must be a whole number from 0 to 2^64-1, not a "
       "negative number"},
  };
  for (const Case& c : cases) {
    Answer answer = shell().call(c.key, c.args);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.error, c.error);
  }
  EXPECT_TRUE(shell().window()->calls.empty());
}

Json listen_args(Json event, Json target = Json{{"kind", "Any"}}) {
  return Json{{"event", std::move(event)}, {"target", std::move(target)}, {"handler", 1}};
}

TEST_F(CommandGateTest, ListenTakesOnlyTheFrameworksEventNamesAndTargets) {
  const std::string name_rule =
      "argument `event` of `plugin:event|listen`: an event name is 1 to 128 ASCII "
      "letters, digits, '-', '/', ':' or '_'";
  const std::string kind_unknown =
      "argument `target` of `plugin:event|listen`: unknown target kind";
  struct Case {
    const char* name;
    Json args;
    std::string error;
  };
  const Case cases[] = {
      {"empty name", listen_args(""), name_rule},
      {"10 MB name", listen_args(std::string(10 << 20, 'a')), name_rule},
      {"one byte too long", listen_args(std::string(129, 'a')), name_rule},
      {"NUL inside", listen_args(std::string("clock-heartbeat\0x", 17)), name_rule},
      {"space", listen_args("clock heartbeat"), name_rule},
      {"dot", listen_args("clock.heartbeat"), name_rule},
      {"non-ASCII letter", listen_args("horloge-\xC3\xA9"), name_rule},
      {"name not a string", listen_args(7),
       "argument `event` of `plugin:event|listen`: must be a string, not a whole number"},
      {"no target",
       Json{{"event", "clock-heartbeat"}, {"handler", 1}},
       "argument `target` of `plugin:event|listen`: missing"},
      {"target without kind", listen_args("clock-heartbeat", Json::object()),
       "argument `target` of `plugin:event|listen`: member `kind` is missing"},
      {"kind not a string", listen_args("clock-heartbeat", {{"kind", 1}}), kind_unknown},
      {"kind nobody knows", listen_args("clock-heartbeat", {{"kind", "Everyone"}}), kind_unknown},
      {"kind in other case", listen_args("clock-heartbeat", {{"kind", "any"}}), kind_unknown},
  };
  for (const Case& c : cases) {
    Answer answer = shell().call("plugin:event|listen", c.args);
    EXPECT_FALSE(answer.ok) << c.name;
    EXPECT_EQ(answer.error, c.error) << c.name;
  }

  // Every name the page listens to, and the edges of the rule.
  for (const std::string& name :
       {std::string("clock-heartbeat"), std::string("logging-invalidated"),
        std::string("desktop-update-state"), std::string("a/B:9_z"), std::string(128, 'x')}) {
    Answer answer = shell().call("plugin:event|listen", listen_args(name));
    EXPECT_TRUE(answer.ok) << name << ": " << answer.error;
  }
  const Json window_target{{"kind", "Window"}, {"label", "main"}};
  Answer labelled =
      shell().call("plugin:event|listen", listen_args("clock-heartbeat", window_target));
  EXPECT_TRUE(labelled.ok) << labelled.error;
}

TEST_F(CommandGateTest, UnlistenTakesOnlyTheFrameworksEventNames) {
  Answer answer = shell().call("plugin:event|unlisten",
                               {{"event", std::string(10 << 20, 'a')}, {"eventId", 1}});
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.error.starts_with("argument `event` of `plugin:event|unlisten`: "))
      << answer.error;
}

TEST_F(CommandGateTest, ListenersArePerPageLoadAndBounded) {
  const std::string full =
      "argument `event` of `plugin:event|listen`: this page already has 64 listeners";
  constexpr std::size_t kCap = 64;
  std::vector<std::uint64_t> ids;
  for (std::size_t i = 0; i < kCap; ++i) {
    Answer answer = shell().call("plugin:event|listen", listen_args("clock-heartbeat"));
    ASSERT_TRUE(answer.ok) << i << ": " << answer.error;
    ids.push_back(answer.value.get<std::uint64_t>());
  }
  Answer refused = shell().call("plugin:event|listen", listen_args("logging-invalidated"));
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, full);
  EXPECT_EQ(shell().events().deliveries("clock-heartbeat").size(), kCap);

  // Stopping one listener frees its slot, and only that one.
  const Json first{{"event", "clock-heartbeat"}, {"eventId", ids[0]}};
  ASSERT_TRUE(shell().call("plugin:event|unlisten", first).ok);
  EXPECT_TRUE(shell().call("plugin:event|listen", listen_args("logging-invalidated")).ok);
  EXPECT_EQ(shell().call("plugin:event|listen", listen_args("logging-invalidated")).error, full);

  // A new page starts with every slot free.
  shell().load_page();
  for (std::size_t i = 0; i < kCap; ++i) {
    ASSERT_TRUE(shell().call("plugin:event|listen", listen_args("clock-heartbeat")).ok) << i;
  }
}

TEST_F(CommandGateTest, FullScreenKeysNeedTheLabelOfAnExistingWindow) {
  const std::string no_window = "no window has this label";
  struct Case {
    const char* name;
    Json args;
    std::string reason;
  };
  const Case cases[] = {
      {"label missing", Json::object(), "missing"},
      {"label null", {{"label", nullptr}}, "must be a string, not null"},
      {"label an array", {{"label", Json::array()}}, "must be a string, not an array"},
      {"other window", {{"label", "settings"}}, no_window},
      {"letter case", {{"label", "Main"}}, no_window},
      {"empty label", {{"label", ""}}, no_window},
      {"10 MB label", {{"label", std::string(10 << 20, 'm')}}, no_window},
  };
  for (const char* key : {"plugin:window|is_fullscreen", "plugin:window|set_fullscreen"}) {
    for (const Case& c : cases) {
      Json args = c.args;
      args["value"] = true;
      Answer answer = shell().call(key, args);
      EXPECT_FALSE(answer.ok) << key << ", " << c.name;
      EXPECT_EQ(answer.error,
                std::string("argument `label` of `") + key + "`: " + c.reason)
          << key << ", " << c.name;
    }
  }
  EXPECT_TRUE(shell().window()->calls.empty());
}

TEST_F(CommandGateTest, NotificationPermissionKeysAnswerFromTheShell) {
  shell().notification_permission = false;
  EXPECT_EQ(shell().call("plugin:notification|is_permission_granted").value, false);
  EXPECT_EQ(shell().call("plugin:notification|request_permission").value, "denied");
  shell().notification_permission = true;
  EXPECT_EQ(shell().call("plugin:notification|is_permission_granted").value, true);
}

TEST(TakeStringArgumentTest, LeavesNoBytesOfAShortTextInTheArguments) {
  // Short enough to live in the string object itself rather than on the heap.
  const std::string secret = "short-secret-7";
  Invocation call{"logging_convert_legacy", Json{{"secret", secret}}, Responder([](Answer) {}), "main"};
  const std::string& in_arguments = call.args["secret"].get_ref<const std::string&>();
  ASSERT_LE(secret.size(), in_arguments.capacity());
  const char* buffer = in_arguments.data();

  auto taken = take_string_argument(call, "secret");
  ASSERT_TRUE(taken.ok()) << taken.error();
  EXPECT_EQ(*taken, secret);
  EXPECT_EQ(call.args["secret"], "");
  // The emptied string's own buffer, still part of the argument tree.
  EXPECT_EQ(std::string_view(buffer, secret.size()).find("secret"), std::string_view::npos);
}

TEST(ResponderTest, DroppedWithoutAnAnswerRejectsWithFailed) {
  std::vector<Answer> answers;
  {
    Responder responder([&](Answer a) { answers.push_back(std::move(a)); });
  }
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].ok);
  EXPECT_EQ(answers[0].error, "failed");
}

TEST(ResponderTest, AnswersExactlyOnce) {
  std::vector<Answer> answers;
  {
    Responder responder([&](Answer a) { answers.push_back(std::move(a)); });
    responder.resolve(1);
    responder.reject("conflict");
  }
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].ok);
}

}  // namespace
}  // namespace orvane::shell
