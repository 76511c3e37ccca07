#pragma once
// `logging_request`: the page's tracker works the private log through this
// one command. It checks who sends the request and how long it is, decodes
// it, captures its generation, and runs it on a blocking worker under the
// vault lock; the answer is the reply's JSON or one error text.

#include "app/app_context.h"
#include "shell/invocation.h"

namespace orvane::app {

void logging_request(AppContext& context, shell::Invocation& call);

}  // namespace orvane::app
