// The plain-text configuration document: well-formed, CRLF, and in step with
// the compiled configuration it copies.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "built_config.h"
#include "config/app_config.h"

namespace orvane::config {
namespace {

using testing::config;

// Parsed once. A parse failure is reported to the first test that asks, and an empty Json is
// returned instead so later lookups still run.
const Json& document() {
  static const Json parsed = [] {
    auto result = parse_json_strict(plain_text_config());
    if (!result) ADD_FAILURE() << result.error();
    return result ? *result : Json();
  }();
  return parsed;
}

TEST(PlainTextConfig, IsIndentedJsonWithCrlfLineEnds) {
  const std::string_view text = plain_text_config();
  ASSERT_TRUE(parse_json_strict(text)) << "the document is not strict JSON";
  // The document must end with the closing brace and one CRLF, so its last line is complete.
  ASSERT_TRUE(text.ends_with("}\r\n"));
  std::size_t lines = 0;
  // Each pass takes one CRLF-terminated line. A bare LF ending or an unterminated final line
  // leaves no CRLF to find, and the assertion fails.
  for (std::size_t start = 0; start < text.size(); ++lines) {
    const std::size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string_view::npos);
    const std::string_view line = text.substr(start, end - start);
    // A stray CR, LF or tab inside a line means mixed line ends or tab indentation.
    EXPECT_EQ(line.find_first_of("\r\n\t"), std::string_view::npos) << "line " << lines + 1;
    // Leading spaces must come in pairs: four pass and three fail. An empty or all-space line
    // gives npos, which is all ones and so odd, and fails too.
    EXPECT_EQ(line.find_first_not_of(' ') % 2, 0u) << "line " << lines + 1 << " is not indented by twos";
    start = end + 2;
  }
  // More than one line rules out a document folded onto a single line.
  EXPECT_GT(lines, 1u);
}

TEST(PlainTextConfig, CarriesTheBuildsUpdaterKey) {
  auto pubkey = updater_pubkey(plain_text_config());
  ASSERT_TRUE(pubkey) << pubkey.error();
  EXPECT_EQ(*pubkey, ORVANE_UPDATE_PUBKEY);
  // Comparing serialized text checks that the updater section matches the compiled settings member
  // for member.
  EXPECT_EQ(to_json_text(document()["plugins"]["updater"]), to_json_text(config().updater));
  // The updater must be the only plugin in the document.
  EXPECT_EQ(document()["plugins"].size(), 1u);
}

TEST(PlainTextConfig, MatchesTheCompiledIdentitySecurityAndWindow) {
  EXPECT_EQ(document()["productName"], config().identity.product_name);
  EXPECT_EQ(document()["identifier"], config().identity.identifier);
  EXPECT_EQ(document()["version"], "0.1.2");  // what packaging reads; the program reports its own
  EXPECT_EQ(document()["app"]["security"]["csp"], config().csp);

  const Json& capabilities = document()["app"]["security"]["capabilities"];
  // The first capability is referred to by name and the second is written inline. Only the inline
  // one is compared, against config().capabilities[1].
  ASSERT_EQ(capabilities.size(), 2u);
  EXPECT_EQ(capabilities[0], "main");
  const Capability& logging = config().capabilities[1];
  EXPECT_EQ(capabilities[1]["identifier"], logging.identifier);
  EXPECT_EQ(capabilities[1]["description"], logging.description);
  EXPECT_EQ(capabilities[1]["local"], logging.local);
  EXPECT_EQ(capabilities[1]["windows"].get<std::vector<std::string>>(), logging.windows);
  EXPECT_EQ(capabilities[1]["permissions"].get<std::vector<std::string>>(), logging.permissions);

  ASSERT_EQ(document()["app"]["windows"].size(), 1u);
  const Json& window = document()["app"]["windows"][0];
  const WindowDef& w = config().window;
  // Each window member of the compiled window, paired with its JSON name in the document.
  const std::vector<std::pair<std::string, Json>> members = {
      {"label", w.label},
      {"url", w.url},
      {"title", w.title},
      {"width", w.width},
      {"height", w.height},
      {"minWidth", w.min_width},
      {"minHeight", w.min_height},
      {"resizable", w.resizable},
      {"maximizable", w.maximizable},
      {"minimizable", w.minimizable},
      {"closable", w.closable},
      {"focus", w.focus},
      {"focusable", w.focusable},
      {"visible", w.visible},
      {"decorations", w.decorations},
      {"shadow", w.shadow},
      {"dragDropEnabled", w.drag_drop_enabled},
      {"generalAutofillEnabled", w.general_autofill_enabled},
      {"center", w.center},
      {"fullscreen", w.fullscreen},
      {"maximized", w.maximized},
      {"transparent", w.transparent},
      {"alwaysOnTop", w.always_on_top},
      {"alwaysOnBottom", w.always_on_bottom},
      {"visibleOnAllWorkspaces", w.visible_on_all_workspaces},
      {"contentProtected", w.content_protected},
      {"skipTaskbar", w.skip_taskbar},
      {"incognito", w.incognito},
      {"zoomHotkeysEnabled", w.zoom_hotkeys_enabled},
      {"browserExtensionsEnabled", w.browser_extensions_enabled},
      {"javascriptDisabled", w.javascript_disabled},
      {"useHttpsScheme", w.use_https_scheme},
  };
  // Equal sizes plus every name being present mean the document has no window members beyond this
  // list.
  EXPECT_EQ(window.size(), members.size());
  for (const auto& [name, value] : members) {
    ASSERT_TRUE(window.contains(name)) << name;
    EXPECT_EQ(window[name], value) << name;
  }
}

TEST(PlainTextConfig, PackagingMembersNameFilesThatExist) {
  EXPECT_EQ(document()["build"]["frontendDist"], "../dist");
  const auto icons = document()["bundle"]["icon"].get<std::vector<std::string>>();
  EXPECT_EQ(icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                             "icons/icon.icns", "icons/icon.ico"}));
  // Icon paths are relative to ORVANE_SOURCE_DIR, and each must name a regular file there.
  for (const std::string& icon : icons) {
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(ORVANE_SOURCE_DIR) / icon)) << icon;
  }
}

TEST(UpdaterPubkey, RefusesDocumentsWithoutAUsableKey) {
  // All of these are refused: empty or broken text, a non-object document, a missing or non-object
  // updater, a non-string or empty key, and a duplicated pubkey member.
  for (const char* text : {"", "{", "[]", "{}", R"({"plugins":{}})", R"({"plugins":{"updater":[]}})",
                           R"({"plugins":{"updater":{"pubkey":7}}})", R"({"plugins":{"updater":{"pubkey":""}}})",
                           R"({"plugins":{"updater":{"pubkey":"a","pubkey":"b"}}})"}) {
    EXPECT_FALSE(updater_pubkey(text)) << text;
  }
  // A well-formed key is returned exactly as written.
  auto key = updater_pubkey(R"({"plugins":{"updater":{"pubkey":"abc"}}})");
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, "abc");
}

}  // namespace
}  // namespace orvane::config
