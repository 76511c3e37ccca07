#pragma once
// Opens a publication of the research catalog in the user's browser.

#include <string_view>

#include "app/app_context.h"
#include "shell/invocation.h"

namespace orvane::app {

// True when `doi` may follow the resolver's origin as it is: "10." and then
// only ASCII letters, digits, "-", ".", "/" and "_". Nothing is left to
// escape, and no query, fragment or other origin can be smuggled in.
bool doi_allowed(std::string_view doi);

// The research catalog's JSON text as the build embedded it.
std::string_view embedded_research_catalog();

// `publicationId` is a source key of `catalog` (research catalog JSON text,
// parsed anew on each call). Opens the resolver address of its DOI and
// answers null; "unavailable" when the catalog cannot be read or the address
// cannot be handed over, "denied" for an unknown source or an unusable DOI.
void open_publication_in(std::string_view catalog, AppContext& context, shell::Invocation& call);

// The same with the embedded catalog: the command the page calls.
void open_publication(AppContext& context, shell::Invocation& call);

}  // namespace orvane::app
