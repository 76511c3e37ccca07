/*
 * Opens a research catalog source's DOI at the configured resolver. The catalog text is parsed
 * strictly on every call. The DOI is found through sources, id, doi, with each step's kind
 * checked. It must then pass the byte whitelist, so the opener receives nothing but the resolver,
 * a slash and a DOI made of those bytes.
 */
#include "app/open_publication.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "config/generated_data.h"
#include "support/json.h"

namespace orvane::app {
namespace {

bool is_doi_byte(char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         byte == '-' || byte == '.' || byte == '/' || byte == '_';
}

// sources[id].doi when every step is there and of the right kind.
std::optional<std::string> doi_of(const Json& catalog, const std::string& id) {
  if (!catalog.is_object()) return std::nullopt;
  auto sources = catalog.find("sources");
  if (sources == catalog.end() || !sources->is_object()) return std::nullopt;
  auto source = sources->find(id);
  if (source == sources->end() || !source->is_object()) return std::nullopt;
  auto doi = source->find("doi");
  if (doi == source->end() || !doi->is_string()) return std::nullopt;
  return doi->get<std::string>();
}

}  // namespace

bool doi_allowed(std::string_view doi) {
  // For example, "10.1000/xyz_1" passes; "10.1/a?b" fails at '?'; and "11.5" fails the prefix test
  // before any byte is looked at.
  if (!doi.starts_with("10.")) return false;
  for (char byte : doi) {
    if (!is_doi_byte(byte)) return false;
  }
  return true;
}

std::string_view embedded_research_catalog() {
  auto bytes = config::generated::research_catalog_json();
  // The embedded bytes are viewed as characters in place, with no copy made here.
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void open_publication_in(std::string_view catalog, AppContext& context, shell::Invocation& call) {
  // The shell, and with it the opener, is there before the page can call.
  if (!context.shell || !context.config) std::abort();
  shell::Opener& opener = context.shell->opener();
  auto id = shell::string_argument(call, "publicationId");
  if (!id) return call.responder.reject(id.error());

  auto parsed = parse_json_strict(catalog);
  if (!parsed) return call.responder.reject("unavailable");
  auto doi = doi_of(*parsed, *id);
  if (!doi || !doi_allowed(*doi)) return call.responder.reject("denied");

  // A resolver R and the DOI 10.5/x give R/10.5/x; an opener that cannot take the address answers
  // "unavailable", not "denied".
  if (!opener.open_uri(context.config->doi_resolver + "/" + *doi)) {
    return call.responder.reject("unavailable");
  }
  call.responder.resolve(nullptr);
}

void open_publication(AppContext& context, shell::Invocation& call) {
  open_publication_in(embedded_research_catalog(), context, call);
}

}  // namespace orvane::app
