#pragma once
// minisign signatures as releases are signed: the prehashed form ("ED",
// Ed25519 over the BLAKE2b-512 of the file) and the global signature over
// the trusted comment, which must state the version the file was signed
// for ("version:<text>", one field among others separated by spaces or
// tabs). Legacy signatures over the raw file ("Ed") are refused: the
// release tooling never makes them.

#include <string>
#include <string_view>

#include "support/result.h"

namespace orvane::desktop_updates {

// `public_key` is base64 of the two-line public-key file (as the
// configuration carries it), `signature` base64 of the signature file (as
// the manifest carries it). Any fault is an error, never a pass.
Result<void> verify_release_signature(std::string_view public_key, std::string_view signature,
                                      std::string_view bytes, std::string_view version);

}  // namespace orvane::desktop_updates
