// GTK's own options, read before the single-instance hand-over and before
// any display is opened: GTK's option group is parsed without opening the
// default display, so --display and the like take effect when run_desktop
// opens it. A line that is only answered (--help, --version) has them
// recognised, not acted on.

#include <gtk/gtk.h>

#include "shell/desktop.h"

namespace orvane::shell {

namespace {

// GTK's options read out of `arguments`; `act` lets GTK act on them as it
// reads (its parse hooks set it up and load the modules named), otherwise
// they are only recognised.
Result<std::vector<std::string>> read_toolkit_options(const std::vector<std::string>& arguments, bool act) {
  gchar** strv = g_new0(gchar*, arguments.size() + 2);
  strv[0] = g_strdup("orvane");
  for (std::size_t i = 0; i < arguments.size(); ++i) strv[i + 1] = g_strdup(arguments[i].c_str());

  // Help is the program's own, and what GTK does not take is the caller's
  // to refuse.
  GOptionContext* context = g_option_context_new(nullptr);
  g_option_context_set_help_enabled(context, FALSE);
  g_option_context_set_ignore_unknown_options(context, TRUE);
  GOptionGroup* group = gtk_get_option_group(FALSE);
  if (!act) g_option_group_set_parse_hooks(group, nullptr, nullptr);
  g_option_context_add_group(context, group);
  GError* error = nullptr;
  const bool parsed = g_option_context_parse_strv(context, &strv, &error);
  g_option_context_free(context);

  Result<std::vector<std::string>> result = std::vector<std::string>{};
  if (parsed) {
    for (gchar** left = strv + 1; *left != nullptr; ++left) result->emplace_back(*left);
  } else {
    result = fail(error->message);
    g_error_free(error);
  }
  g_strfreev(strv);
  return result;
}

}  // namespace

Result<std::vector<std::string>> take_toolkit_options(const config::Identity& identity,
                                                      const std::vector<std::string>& arguments) {
  // Named before the parse, which would name the program after argv[0]
  // and lets GTK's --name rename it.
  g_set_prgname(identity.identifier.c_str());
  g_set_application_name(identity.product_name.c_str());
  return read_toolkit_options(arguments, true);
}

Result<std::vector<std::string>> toolkit_options_left(const std::vector<std::string>& arguments) {
  return read_toolkit_options(arguments, false);
}

}  // namespace orvane::shell
