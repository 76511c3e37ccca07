// Which announced releases may be offered: the URL parser the check and the
// request share, the trust rules in their order, the version order and the
// manifest and package readers.

#include <gtest/gtest.h>

#include "updates/manifest.h"
#include "updates/package_format.h"
#include "updates/release_trust.h"
#include "updates/semver.h"
#include "updates/update_config.h"
#include "updates/url.h"

namespace orvane::desktop_updates {
namespace {

// The platform key that both the trust rules and the manifest reader are asked about. Its trusted
// package name ends in "-linux-amd64.deb".
constexpr std::string_view kTarget = "linux-x86_64-deb";

// Each pair is an input and the address request_address rebuilds from it. Scheme and host are
// lower-cased and port 443 is dropped. Surrounding whitespace and inner tabs or newlines go. Dot
// segments resolve, percent-encoded ones too, and backslashes act as slashes. A missing "//" is
// tolerated and an empty path becomes "/". Unsafe and non-ASCII bytes are percent-encoded. The
// fragment is dropped, but an empty query is kept. Numeric hosts are read as IPv4: 0x7f.1 is 127
// followed by 1 spread over the last three bytes, and 2130706433 is 127·2^24 + 1. Host escapes are
// decoded, and a trailing host dot is kept.
TEST(UpdateUrl, ParsesAsABrowserDoes) {
  struct Case {
    std::string_view text, address;
  };
  const Case cases[] = {
      {"https://h/downloads/a", "https://h/downloads/a"},
      {"HTTPS://Example.COM:443/a", "https://example.com/a"},
      {"  https://h/a\t\n ", "https://h/a"},
      {"https://h/x/../downloads/a", "https://h/downloads/a"},
      {"https://h/x/%2E%2e/downloads/a", "https://h/downloads/a"},
      {"https://h/./a/.%2E/b", "https://h/b"},
      {"https://h\\downloads\\a", "https://h/downloads/a"},
      {"https:h/a", "https://h/a"},
      {"https://h", "https://h/"},
      {"https://h/a b\"<>`{}", "https://h/a%20b%22%3C%3E%60%7B%7D"},
      {"https://h/caf\xC3\xA9", "https://h/caf%C3%A9"},
      {"https://h:8443/a?", "https://h:8443/a?"},
      {"https://h/a?q=1#frag", "https://h/a?q=1"},
      {"https://0x7f.1/a", "https://127.0.0.1/a"},
      {"https://2130706433/a", "https://127.0.0.1/a"},
      {"https://h%41/a", "https://ha/a"},
      {"https://h./a", "https://h./a"},
  };
  for (const Case& c : cases) {
    auto url = parse_url(c.text);
    // On failure the parser's error text is streamed, so the reason for a rejected input shows.
    ASSERT_TRUE(url) << c.text << ": " << url.error();
    EXPECT_EQ(request_address(*url), c.address) << c.text;
  }
  // Refused inputs: empty; no scheme; an empty host, with or without a path; a port above 65535 or
  // not numeric; a host with non-ASCII bytes or a space; a bracketed IPv6 host; an IPv4 part above
  // 255; a host escape that decodes to NUL; a scheme that starts with a digit.
  for (std::string_view bad : {"", "no-scheme", "https://", "https:///", "https://h:99999/", "https://h:8x/",
                               "https://h\xC3\xA9/", "https://h h/", "https://[::1]/", "https://1.2.3.256/",
                               "https://h%00/", "1http://h/"}) {
    EXPECT_FALSE(parse_url(bad)) << bad;
  }
}

// Absent and empty are kept apart. "?#" leaves query and fragment present but empty, while ":@"
// leaves the username empty and the password absent, so an empty password after ':' counts as
// none.
TEST(UpdateUrl, KeepsEmptyQueriesAndFragmentsAndCredentials) {
  auto url = parse_url("https://u:p@h/a?#");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->username, "u");
  EXPECT_EQ(url->password, "p");
  EXPECT_EQ(url->query, "");
  EXPECT_EQ(url->fragment, "");
  auto empty = parse_url("https://:@h/a");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->username.empty());
  EXPECT_FALSE(empty->password);
}

// Origins are compared after normalising. An explicit 443 and an upper-case host still match, and
// blob: takes its inner URL's origin. A trailing host dot makes a different host. file and data
// URLs match no origin, not even their own.
TEST(UpdateUrl, OriginsCompareSchemeHostAndPort) {
  auto origin = [](std::string_view a, std::string_view b) { return same_origin(*parse_url(a), *parse_url(b)); };
  EXPECT_TRUE(origin("https://h/a", "https://H:443/b"));
  EXPECT_TRUE(origin("blob:https://h/x", "https://h/"));
  EXPECT_FALSE(origin("http://h/a", "https://h/a"));
  EXPECT_FALSE(origin("https://h:8443/a", "https://h/a"));
  EXPECT_FALSE(origin("https://h./a", "https://h/a"));
  EXPECT_FALSE(origin("file:///a", "file:///a"));
  EXPECT_FALSE(origin("data:text/plain,x", "data:text/plain,x"));
}

// validate_release returns no error when it trusts the package, otherwise the error of the first
// rule that fails. Trusted packages share the endpoint's origin after normalising and may carry an
// empty "@". Their path is exactly /downloads/ followed by the target's file name, spelling the
// version as written, leading zeros included. Any query or fragment refuses a package, even an
// empty one. So do credentials, "Downloads" in another case, a name letter written as an escape,
// another version, file or folder.
TEST(ReleaseTrust, AppliesTheRulesInOrder) {
  const Url endpoint = *parse_url("https://h/updates/stable.json");
  struct Case {
    std::string_view package, version, target;
    std::optional<UpdateError> verdict;
  };
  // An empty optional is the trusted verdict.
  const std::optional<UpdateError> trusted;
  const UpdateError untrusted = UpdateError::UntrustedPackage, invalid = UpdateError::InvalidManifest;
  const Case cases[] = {
      {"https://h/downloads/Orvane-2.0.1-linux-amd64.deb", "2.0.1", kTarget, trusted},
      {"https://h:443/downloads/Orvane-2.0.1-linux-amd64.deb", "2.0.1", kTarget, trusted},
      {"https://H/downloads/Orvane-2.0.1-linux-amd64.deb", "2.0.1", kTarget, trusted},
      {"https://h/x/../downloads/Orvane-2.0.1-linux-amd64.deb", "2.0.1", kTarget, trusted},
      {"https://h/x/%2E%2e/downloads/Orvane-2.0.1-linux-amd64.deb", "2.0.1", kTarget, trusted},
      {"https://h\\downloads\\Orvane-2.0.1-linux-amd64.deb", "2.0.1", kTarget, trusted},
      {"https://@h/downloads/Orvane-2.0.1-linux-amd64.deb", "2.0.1", kTarget, trusted},
      {"https://h/downloads/Orvane-02.00.010-linux-amd64.deb", "02.00.010", kTarget, trusted},
      // The origin comes first, before the malformed version.
      {"http://h/downloads/Orvane-2.0.1-linux-amd64.deb", "2.0", kTarget, untrusted},
      {"https://h:8443/downloads/Orvane-2.0.1-linux-amd64.deb", "2.0.1", kTarget, untrusted},
      {"https://h./downloads/Orvane-2.0.1-linux-amd64.deb", "2.0.1", kTarget, untrusted},
      {"https://other/downloads/Orvane-2.0.1-linux-amd64.deb", "2.0.1", kTarget, untrusted},
      {"https://h/downloads/Orvane-2.0.1-linux-amd64.deb?x=1", "2.0.1", kTarget, untrusted},
      {"https://h/downloads/Orvane-2.0.1-linux-amd64.deb?", "2.0.1", kTarget, untrusted},
      {"https://h/downloads/Orvane-2.0.1-linux-amd64.deb#", "2.0.1", kTarget, untrusted},
      {"https://h/downloads/Orvane-2.0.1-linux-amd64.deb#a", "2.0.1", kTarget, untrusted},
      {"https://u@h/downloads/Orvane-2.0.1-linux-amd64.deb", "2.0.1", kTarget, untrusted},
      {"https://u:p@h/downloads/Orvane-2.0.1-linux-amd64.deb", "2.0.1", kTarget, untrusted},
      {"https://:p@h/downloads/Orvane-2.0.1-linux-amd64.deb", "2.0.1", kTarget, untrusted},
      {"https://h/Downloads/Orvane-2.0.1-linux-amd64.deb", "2.0.1", kTarget, untrusted},
      {"https://h/downloads/Orvane-2.0.0-linux-amd64.deb", "2.0.1", kTarget, untrusted},
      {"https://h/downloads/%4Frvane-2.0.1-linux-amd64.deb", "2.0.1", kTarget, untrusted},
      {"https://h/downloads/Orvane-2.0.1-windows-x64-setup.exe", "2.0.1", kTarget, untrusted},
      {"https://h/elsewhere/Orvane-2.0.1-linux-amd64.deb", "2.0.1", kTarget, untrusted},
      {"https://h/downloads/Orvane-2.0.1-windows-x64-setup.exe", "2.0.1", "windows-x86_64-nsis", trusted},
      {"https://h/downloads/Orvane-2.0.1-linux-amd64.deb", "2.0.1", "plan9-x", UpdateError::Unsupported},
      {"https://h/downloads/Orvane-2.0.1-linux-amd64.deb", "2.0", "plan9-x", invalid},
  };
  // The rows show the order of the rules. With plain http and a malformed version the answer is
  // UntrustedPackage, so the origin is checked before the version. With an unknown target, a good
  // version gives Unsupported but a malformed one InvalidManifest, so the version is checked
  // before the target's support.
  for (const Case& c : cases) {
    EXPECT_EQ(validate_release(endpoint, c.target, *parse_url(c.package), c.version), c.verdict) << c.package;
  }
  // Here a version must be exactly three dot-separated numbers. Pre-release and build suffixes,
  // prefixes, whitespace, empty parts or a fourth part all give InvalidManifest. This is stricter
  // than read_release below, which offers a pre-release.
  const Url package = *parse_url("https://h/downloads/Orvane-2.0.1-linux-amd64.deb");
  for (std::string_view version :
       {"2.0", "2.0.1.5", "2..1", "2.0.1-beta", "v2.0.1", "+2.0.1", " 2.0.1", "2.0.1\n", "", "2.0.", "2.0.1+b"}) {
    EXPECT_EQ(validate_release(endpoint, kTarget, package, version), invalid) << version;
  }
}

// Numeric fields compare by value: leading zeros do not count, and numbers beyond 64 bits, 23
// digits against 22, still order. Build metadata does not count. A pre-release sorts below its own
// release but above the release before it. Pre-release fields compare one by one: with an equal
// prefix the shorter list is lower, a numeric field is below an alphanumeric one, numbers compare
// by value (2 < 11), and text by characters (rc > beta).
TEST(SemanticVersion, OrdersAsTheStandardSays) {
  auto order = [](std::string_view a, std::string_view b) {
    return compare_versions(*parse_semantic_version(a), *parse_semantic_version(b));
  };
  using std::strong_ordering;
  EXPECT_EQ(order("0.1.3", "0.1.3"), strong_ordering::equal);
  EXPECT_EQ(order("0.1.03", "0.1.3"), strong_ordering::equal);
  EXPECT_EQ(order("0.1.3+build.7", "0.1.3"), strong_ordering::equal);
  EXPECT_EQ(order("0.1.2", "0.1.3"), strong_ordering::less);
  EXPECT_EQ(order("0.1.10", "0.1.9"), strong_ordering::greater);
  EXPECT_EQ(order("99999999999999999999999.0.0", "9999999999999999999999.0.0"), strong_ordering::greater);
  EXPECT_EQ(order("0.1.4-rc.1", "0.1.4"), strong_ordering::less);
  EXPECT_EQ(order("0.1.4-rc.1", "0.1.3"), strong_ordering::greater);
  EXPECT_EQ(order("1.0.0-alpha", "1.0.0-alpha.1"), strong_ordering::less);
  EXPECT_EQ(order("1.0.0-alpha.1", "1.0.0-alpha.beta"), strong_ordering::less);
  EXPECT_EQ(order("1.0.0-beta.2", "1.0.0-beta.11"), strong_ordering::less);
  EXPECT_EQ(order("1.0.0-rc.1", "1.0.0-beta.11"), strong_ordering::greater);
  // Refused: a v prefix, two or four parts, an empty pre-release or build after its sign, an empty
  // part or empty pre-release field, and a leading space or minus.
  for (std::string_view bad : {"v1.0.0", "1.0", "1.0.0.0", "1.0.0-", "1.0.0+", "1..0", " 1.0.0", "1.0.0-a..b", "-1.0.0"}) {
    EXPECT_FALSE(parse_semantic_version(bad)) << bad;
  }
}

// The 60-byte ar member header is a 16-byte name, then date, owner, group, mode, size and the
// "`\n" end. is_debian_package accepts the case-sensitive "!<arch>\n" magic followed by a first
// member named debian-binary, with or without a trailing slash. It refuses empty input, other
// magic, magic alone, a header cut at 40 bytes, another first member and a longer name.
TEST(DebianPackage, NeedsTheArMagicAndDebianBinaryFirst) {
  const std::string member = "debian-binary   1700000000  0     0     100644  4         `\n2.0\n";
  EXPECT_TRUE(is_debian_package("!<arch>\n" + member));
  EXPECT_TRUE(is_debian_package("!<arch>\ndebian-binary/  1700000000  0     0     100644  4         `\n2.0\n"));
  for (const std::string& bad : {std::string(), std::string("MZ\x90"), std::string("!<arch>\n"),
                                 "!<arch>\n" + member.substr(0, 40), "!<arch>\ncontrol.tar.xz  " + member.substr(16),
                                 "!<ARCH>\n" + member, "!<arch>\ndebian-binaryx  " + member.substr(16)}) {
    EXPECT_FALSE(is_debian_package(bad)) << bad;
  }
}

// Both inputs fail with Configuration. The endpoint must parse with the https scheme. The text
// must be JSON with plugins.updater.pubkey as one string. A repeated pubkey key is refused rather
// than letting either value win.
TEST(UpdaterConfig, RefusesAnyEndpointButHttpsBeforeAnyRequest) {
  const std::string config = R"({"plugins":{"updater":{"pubkey":"a2V5"}}})";
  EXPECT_TRUE(load_updater_config("https://h/updates/stable.json", config));
  for (std::string_view endpoint : {"http://h/updates/stable.json", "ftp://h/x", "not a url", ""}) {
    auto loaded = load_updater_config(endpoint, config);
    ASSERT_FALSE(loaded) << endpoint;
    EXPECT_EQ(loaded.error(), UpdateError::Configuration);
  }
  for (std::string_view text : {"", "{", R"({"plugins":{"updater":{"pubkey":7}}})", R"({"plugins":{}})",
                                R"({"plugins":{"updater":{"pubkey":"a","pubkey":"b"}}})"}) {
    auto loaded = load_updater_config("https://h/updates/stable.json", text);
    ASSERT_FALSE(loaded) << text;
    EXPECT_EQ(loaded.error(), UpdateError::Configuration);
  }
}

// Checks the shape only: 36 characters, hyphens at 8, 13, 18 and 23, a '4' at 14, one of 8, 9, a
// or b at 19, and lower-case hex elsewhere. Two calls give different tokens.
TEST(UpdateToken, IsALowerCaseVersionFourUuid) {
  const std::string token = new_update_token();
  ASSERT_EQ(token.size(), 36u);
  EXPECT_EQ(token[14], '4');
  EXPECT_NE(std::string_view("89ab").find(token[19]), std::string_view::npos);
  for (std::size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(token[i], '-');
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef-"), std::string::npos);
  EXPECT_NE(token, new_update_token());
}

// When readable is false, read_release must fail. Otherwise version says whether a newer release
// is expected and which one.
struct ManifestCase {
  std::string_view name, manifest;
  std::optional<std::string_view> version;  // none: no newer release
  bool readable = true;
};

// Read against running version 0.1.3. The result is either a failure or an optional release, empty
// when the manifest's version is not newer. The version comes from "version" or "name", never
// both. The package comes from the target's platforms entry or top-level url and signature, which
// only a newer release needs. Null notes and date, unknown fields, a leap day and a leap second
// with an offset pass. Impossible dates, duplicate keys, trailing bytes, bad UTF-8, wrong types,
// and a newer release lacking this target all fail.
TEST(ReleaseManifest, ReadsTheRecordOrSaysWhyNot) {
  const ManifestCase cases[] = {
      {"platform entry", R"({"version":"2.0.1","notes":"n","pub_date":"2026-12-01T10:00:00Z","platforms":{"linux-x86_64-deb":{"url":"https://h/d","signature":"s"}}})", "2.0.1"},
      {"top level", R"({"version":"2.0.1","url":"https://h/d","signature":"s"})", "2.0.1"},
      {"name for version", R"({"name":"2.0.1","url":"https://h/d","signature":"s"})", "2.0.1"},
      {"null notes and date", R"({"version":"2.0.1","notes":null,"pub_date":null,"url":"https://h/d","signature":"s","extra":[1]})", "2.0.1"},
      {"offset date", R"({"version":"2.0.1","pub_date":"2024-02-29T23:59:60.5+05:30","url":"https://h/d","signature":"s"})", "2.0.1"},
      {"equal", R"({"version":"0.1.3","url":"https://h/d","signature":"s"})", std::nullopt},
      {"equal with zeros", R"({"version":"0.1.03"})", std::nullopt},
      {"older, platform missing", R"({"version":"0.1.2","platforms":{}})", std::nullopt},
      {"pre-release of ours", R"({"version":"0.1.3-rc.1"})", std::nullopt},
      {"pre-release above", R"({"version":"0.1.4-rc.1","url":"https://h/d","signature":"s"})", "0.1.4-rc.1"},
      {"not json", "version 2", std::nullopt, false},
      {"trailing bytes", R"({"version":"0.1.2"} x)", std::nullopt, false},
      {"array", R"(["2.0.1"])", std::nullopt, false},
      {"both names", R"({"version":"2.0.1","name":"2.0.1","url":"https://h/d","signature":"s"})", std::nullopt, false},
      {"repeated version", R"({"version":"0.1.2","version":"2.0.1","url":"https://h/d","signature":"s"})", std::nullopt, false},
      {"no version", R"({"url":"https://h/d","signature":"s"})", std::nullopt, false},
      {"number version", R"({"version":201})", std::nullopt, false},
      {"v prefix", R"({"version":"v2.0.1","url":"https://h/d","signature":"s"})", std::nullopt, false},
      {"bad utf-8", "{\"version\":\"2.0.1\",\"notes\":\"\xC3\",\"url\":\"https://h/d\",\"signature\":\"s\"}", std::nullopt, false},
      {"yesterday", R"({"version":"2.0.1","pub_date":"yesterday","url":"https://h/d","signature":"s"})", std::nullopt, false},
      {"february 30", R"({"version":"2.0.1","pub_date":"2026-02-30T00:00:00Z","url":"https://h/d","signature":"s"})", std::nullopt, false},
      {"number notes", R"({"version":"2.0.1","notes":5,"url":"https://h/d","signature":"s"})", std::nullopt, false},
      {"url missing", R"({"version":"2.0.1","signature":"s"})", std::nullopt, false},
      {"signature missing", R"({"version":"2.0.1","url":"https://h/d"})", std::nullopt, false},
      {"not our platform", R"({"version":"2.0.1","platforms":{"windows-x86_64-nsis":{"url":"https://h/d","signature":"s"}}})", std::nullopt, false},
      {"platforms not object", R"({"version":"2.0.1","platforms":[]})", std::nullopt, false},
      {"url not a url", R"({"version":"2.0.1","url":"https://h:x/","signature":"s"})", std::nullopt, false},
  };
  for (const ManifestCase& c : cases) {
    auto release = read_release(c.manifest, kTarget, "0.1.3");
    // ASSERT stops at a mismatch, because the dereference below would otherwise act on a failed
    // result.
    ASSERT_EQ(release.ok(), c.readable) << c.name;
    if (!release) continue;
    ASSERT_EQ(release->has_value(), c.version.has_value()) << c.name;
    if (c.version) {
      EXPECT_EQ((*release)->version, *c.version) << c.name;
    }
  }
  // The first case is read again to check that the fields beyond the version are copied as
  // written.
  auto full = read_release(cases[0].manifest, kTarget, "0.1.3");
  EXPECT_EQ((*full)->notes, "n");
  EXPECT_EQ((*full)->pub_date, "2026-12-01T10:00:00Z");
  // The package is kept as a parsed Url; its rebuilt address matches the manifest's text.
  EXPECT_EQ(request_address((*full)->package), "https://h/d");
  EXPECT_EQ((*full)->signature, "s");
}

}  // namespace
}  // namespace orvane::desktop_updates
