// open_publication through the page's road (permission check, strict
// argument, command) with the headless shell's recording opener: small
// catalogs show each refusal, the embedded catalog shows what really ships.

#include "app/open_publication.h"

#include <fstream>
#include <iterator>
#include <string>

#include "app_fixture.h"

#ifndef ORVANE_RESEARCH_CATALOG_PATH
#error "ORVANE_RESEARCH_CATALOG_PATH must name the catalog in the source tree"
#endif
#ifndef ORVANE_DOI_RESOLVER
#error "ORVANE_DOI_RESOLVER must be this build's resolver setting"
#endif

namespace orvane::app {
namespace {

using namespace orvane::app::testing;

// Only the `10.` prefix and URL-safe ASCII bytes pass; `"10."` alone is enough, while spaces, `#`,
// `?`, `%`, `:`, `@`, backslashes, control bytes and any byte of 0x80 or above are refused.
TEST(DoiRule, AcceptsOnlyTenDotAndUrlSafeBytes) {
  struct Case {
    std::string doi;
    bool allowed;
  };
  const Case cases[] = {
      {"10.", true},
      {"10.1000/abc_DEF-1.2", true},
      {"10.1056/NEJMoa2114833", true},
      {"10.1000//..//x", true},  // stays a path below the resolver's origin
      {"", false},
      {"1", false},
      {"10", false},
      {"10/", false},
      {"11.x", false},
      {"010.1/x", false},
      {" 10.1/x", false},
      {"10.1/x ", false},
      {"10.1/a#b", false},
      {"10.1/a?b", false},
      {"10.1/a%20", false},
      {"10.1/a:b", false},
      {"10.1/a@b", false},
      {"10.1/a\\b", false},
      {"10.1/a\nb", false},
      {std::string("10.1/a\0b", 8), false},
      {"10.1/\xc3\xa4", false},  // "ä"
      {"10.1/\x80", false},
      {"10.1/\xff", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(doi_allowed(c.doi), c.allowed) << '"' << c.doi << '"';
  }
}

TEST(OpenPublicationDeathTest, WithoutTheShellTheProcessEnds) {
  AppContext context;  // nothing registered: no shell, no opener
  // An empty death regex in `EXPECT_DEATH` matches any output, so only the process ending is
  // checked.
  shell::Invocation call{"open_publication", {{"publicationId", "a"}}, {}, "main"};
  EXPECT_DEATH(open_publication_in(R"({"sources":{}})", context, call), "");
}

// The program's handlers, with open_publication reading `catalog_` instead of
// the embedded catalog; every other command takes the real dispatcher.
class OpenPublicationTest : public AppFixture {
 protected:
  // Stores the catalog, builds the program's handlers from `context_`, and replaces only their
  // dispatch, then builds and prepares a new headless shell.
  shell::HeadlessShell& start_with(std::string catalog) {
    catalog_ = std::move(catalog);
    context_.config = &config_;
    shell::AppHandlers handlers = app_handlers(context_);
    // The lambda captures `this` and reads `catalog_` on each call, so reassigning `catalog_`
    // between calls changes what the next call sees.
    handlers.dispatch = [this](shell::Invocation& call) {
      if (call.command != "open_publication") return dispatch_command(context_, call);
      open_publication_in(catalog_, context_, call);
      return true;
    };
    shell_ = std::make_unique<shell::HeadlessShell>(config_, std::move(handlers));
    prepared_ = shell_->prepare();
    EXPECT_TRUE(prepared_.ok()) << prepared_.error();
    return *shell_;
  }

  shell::Answer open(const std::string& id) { return call("open_publication", {{"publicationId", id}}); }
  // Addresses the headless shell's recording opener was given, in order.
  const std::vector<std::string>& opened() { return shell().opened().opened; }
  std::string resolver() const { return config_.doi_resolver; }

  std::string catalog_;
};

// A catalog with the schema's other members, so only `sources` can matter.
std::string catalog_with_sources(const std::string& sources_json) {
  return R"({"reviewedOn":"2025-01-01","sources":)" + sources_json +
         R"(,"windows":{},"goals":{},"findings":{},"general":{},"exerciseAndFood":{}})";
}

// One source, with id `study`, whose `doi` member is the given JSON text as it stands, so
// non-string values can be tested.
std::string catalog_with_doi(const std::string& doi_json) {
  return catalog_with_sources(R"({"study":{"citation":"A 2020","title":"T","doi":)" + doi_json + "}}");
}

TEST_F(OpenPublicationTest, OpensTheResolverAddressOfTheSourceAndAnswersNull) {
  start_with(catalog_with_sources(
      R"({"first":{"title":"One","doi":"10.1000/abc_DEF-1.2"},"bare":{"doi":"10."}})"));
  // The answer value is null on success; the opened address is the resolver, a slash and the DOI.
  shell::Answer first = open("first");
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_TRUE(first.value.is_null());
  shell::Answer bare = open("bare");
  ASSERT_TRUE(bare.ok) << bare.error;
  EXPECT_EQ(opened(), (std::vector<std::string>{resolver() + "/10.1000/abc_DEF-1.2", resolver() + "/10."}));
}

TEST_F(OpenPublicationTest, TheResolverIsTheBuildSetting) {
  // The resolver comes from the build setting, and the opened address joins it to the DOI by
  // literal concatenation.
  start_with(catalog_with_doi(R"("10.1/x")"));
  EXPECT_EQ(config_.doi_resolver, ORVANE_DOI_RESOLVER);
  ASSERT_TRUE(open("study").ok);
  EXPECT_EQ(opened(), std::vector<std::string>{ORVANE_DOI_RESOLVER "/10.1/x"});
}

TEST_F(OpenPublicationTest, UnknownSourcesAndUnusableDoisAreDeniedAndOpenNothing) {
  struct Case {
    const char* what;
    std::string catalog;
    std::string id;
  };
  const Case cases[] = {
      {"unknown id", catalog_with_doi(R"("10.1/x")"), "other"},
      {"id differing in case", catalog_with_doi(R"("10.1/x")"), "Study"},
      {"empty id", catalog_with_doi(R"("10.1/x")"), ""},
      {"catalog is an array", R"([{"sources":{"study":{"doi":"10.1/x"}}}])", "study"},
      {"no sources", R"({"reviewedOn":"2025-01-01"})", "study"},
      {"sources is an array", catalog_with_sources(R"([{"doi":"10.1/x"}])"), "0"},
      {"sources is a string", catalog_with_sources(R"("study")"), "study"},
      {"sources is null", catalog_with_sources("null"), "study"},
      {"source is a string", catalog_with_sources(R"({"study":"10.1/x"})"), "study"},
      {"source is an array", catalog_with_sources(R"({"study":["10.1/x"]})"), "study"},
      {"missing doi", catalog_with_sources(R"({"study":{"title":"T"}})"), "study"},
      {"numeric doi", catalog_with_doi("10.1"), "study"},
      {"null doi", catalog_with_doi("null"), "study"},
      {"object doi", catalog_with_doi(R"({"value":"10.1/x"})"), "study"},
      {"array doi", catalog_with_doi(R"(["10.1/x"])"), "study"},
      {"empty doi", catalog_with_doi(R"("")"), "study"},
      {"doi without 10.", catalog_with_doi(R"("11.1/x")"), "study"},
      {"leading space", catalog_with_doi(R"(" 10.1/x")"), "study"},
      {"fragment", catalog_with_doi(R"("10.1/a#b")"), "study"},
      {"query", catalog_with_doi(R"("10.1/a?b")"), "study"},
      {"percent escape", catalog_with_doi(R"("10.1/a%20")"), "study"},
      {"colon", catalog_with_doi(R"("10.1/a:b")"), "study"},
      {"non-ASCII", catalog_with_doi(R"("10.1/ä")"), "study"},
      {"escaped control byte", catalog_with_doi(R"("10.1/a\u0000b")"), "study"},
      {"whole address", catalog_with_doi(R"("https://example.com/10.1/x")"), "study"},
  };
  // One shell serves every case; only `catalog_` changes between calls.
  start_with("");
  for (const Case& c : cases) {
    catalog_ = c.catalog;  // read by the next call
    shell::Answer answer = open(c.id);
    ASSERT_FALSE(answer.ok) << c.what;
    EXPECT_EQ(answer.error, "denied") << c.what;
    // A refused source opens nothing, whatever the reason.
    EXPECT_TRUE(opened().empty()) << c.what;
  }
}

TEST_F(OpenPublicationTest, AnUnreadableCatalogIsUnavailable) {
  start_with("");
  const std::string valid = catalog_with_doi(R"("10.1/x")");
  // Empty text, a lone `{`, a truncated object, a trailing byte, a leading UTF-8 BOM and a
  // duplicated `sources` key all count as unreadable, and give `unavailable` rather than `denied`.
  for (const std::string& catalog : {std::string(), std::string("{"), valid.substr(0, valid.size() - 1),
                                     valid + "x", std::string("\xef\xbb\xbf") + valid,
                                     std::string(R"({"sources":{},"sources":{"study":{"doi":"10.1/x"}}})")}) {
    catalog_ = catalog;
    shell::Answer answer = open("study");
    ASSERT_FALSE(answer.ok) << catalog;
    EXPECT_EQ(answer.error, "unavailable") << catalog;
    EXPECT_TRUE(opened().empty()) << catalog;
  }
}

TEST_F(OpenPublicationTest, AnOpenerThatFailsIsUnavailable) {
  start_with(catalog_with_doi(R"("10.1/x")"));
  // The opener is told to fail; its failure is reported as `unavailable`, and no address is
  // recorded.
  shell().opened().works = false;
  shell::Answer answer = open("study");
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, "unavailable");
  EXPECT_TRUE(opened().empty());
}

TEST_F(OpenPublicationTest, TheArgumentIsReadStrictly) {
  start_with(catalog_with_doi(R"("10.1/x")"));
  shell::Answer missing = call("open_publication");
  ASSERT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, shell::missing_argument_text("open_publication", "publicationId"));
  // Numbers, null, arrays and objects are each refused with the same prefix; the error then names
  // the type it got.
  for (const Json& wrong : {Json(7), Json(nullptr), Json::array({"study"}), Json::object({{"id", "study"}})}) {
    shell::Answer answer = call("open_publication", {{"publicationId", wrong}});
    ASSERT_FALSE(answer.ok) << wrong.dump();
    EXPECT_TRUE(answer.error.starts_with("argument `publicationId` of `open_publication`: must be a string, not "))
        << answer.error;
  }
  EXPECT_TRUE(opened().empty());
}

std::string file_bytes(const char* path) {
  // Read in binary mode, so the comparison is byte for byte, with no newline translation.
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedResearchCatalog, IsTheCatalogFileOfTheSourceTree) {
  EXPECT_EQ(embedded_research_catalog(), file_bytes(ORVANE_RESEARCH_CATALOG_PATH));
}

// The real dispatcher with the embedded catalog: every source it ships opens,
// and only ever below the resolver's origin.
TEST_F(OpenPublicationTest, EverySourceOfTheEmbeddedCatalogOpensBelowTheResolver) {
  // The plain `start()`: the real dispatcher and the embedded catalog, not `start_with`.
  start();
  ASSERT_TRUE(prepared_.ok()) << prepared_.error();
  auto catalog = parse_json_strict(embedded_research_catalog());
  ASSERT_TRUE(catalog.ok()) << catalog.error();
  ASSERT_TRUE((*catalog)["sources"].is_object());
  ASSERT_FALSE((*catalog)["sources"].empty());

  const std::string prefix = resolver() + "/";
  std::size_t count = 0;
  // Each open adds exactly one address; its part after the resolver prefix equals the source's
  // `doi` and passes `doi_allowed`.
  for (const auto& [id, source] : (*catalog)["sources"].items()) {
    shell::Answer answer = open(id);
    ASSERT_TRUE(answer.ok) << id << ": " << answer.error;
    ASSERT_EQ(opened().size(), ++count) << id;
    const std::string& address = opened().back();
    ASSERT_TRUE(address.starts_with(prefix)) << address;
    EXPECT_EQ(address.substr(prefix.size()), source["doi"].get<std::string>()) << id;
    EXPECT_TRUE(doi_allowed(address.substr(prefix.size()))) << address;
  }
  // A key that is no source opens nothing.
  shell::Answer unknown = open("no-such-source");
  ASSERT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.error, "denied");
  // The refused key leaves the number of opened addresses where the loop left it.
  EXPECT_EQ(opened().size(), count);
}

}  // namespace
}  // namespace orvane::app
