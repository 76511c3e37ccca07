#pragma once
// The page's posted [key, argument text] taken out of its script value: each
// string's UTF-8 bytes with their length, taken only when the conversion
// carried the whole string. Needs a script context, not a display.

#include <jsc/jsc.h>

#include "shell/page_message.h"

namespace orvane::shell::gtk {

// The message, or kMalformedMessageText. The bytes taken out of the script
// values are zeroed before they are freed (an argument text may hold a
// passphrase); the caller wipes the returned copy when done with it.
Result<PageMessage> read_posted_message(JSCValue* message);

}  // namespace orvane::shell::gtk
