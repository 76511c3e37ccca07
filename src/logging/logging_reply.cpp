/*
 * Builds a request's reply text by hand into wiped memory, one member at a time in a fixed order:
 * state, revision, records, lease, then backup or preview when present. The records come from
 * their kept sealed text when there is one; otherwise they are written with names sorted. If any
 * append fails, the whole reply is none.
 */
#include "logging/logging_reply.h"

#include <string_view>

#include "support/json_canonical.h"

namespace orvane::logging {
namespace {

// Room for every member but the records: a few short tokens and numbers.
constexpr std::size_t kReplyFrameBytes = 512;

void append_raw(SecretChars& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// `,"name":` (no comma before the first member) and the value's text.
bool append_member(SecretChars& out, std::string_view name, const Json& value) {
  // Only the opening brace is in the buffer before the first member, so a size of 1 means no comma
  // is needed yet.
  append_raw(out, out.size() == 1 ? "\"" : ",\"");
  append_raw(out, name);
  append_raw(out, "\":");
  return append_json_text(value, MemberOrder::as_held, out);
}

bool append_records(SecretChars& out, const LoggingReply& reply) {
  append_raw(out, ",\"records\":");
  // Kept text takes precedence over the records tree and is copied as it is.
  if (!reply.records_text.empty()) {
    append_raw(out, as_text(reply.records_text));
    return true;
  }
  if (!reply.records) {
    append_raw(out, "null");
    return true;
  }
  return append_json_text(*reply.records, MemberOrder::by_name, out);
}

Json preview_json(const RestorePreview& preview) {
  Json object = Json::object();
  object["token"] = preview.token;
  object["sessions"] = preview.sessions;
  object["entries"] = preview.entries;
  object["expired"] = preview.expired;
  object["active"] = preview.active;
  return object;
}

}  // namespace

std::optional<SecretChars> logging_reply_text(const LoggingReply& reply) {
  SecretChars out;
  // Reserving the kept text plus the frame up front lets a typical reply fit in one allocation.
  out.reserve(reply.records_text.size() + kReplyFrameBytes);
  out.push_back('{');
  bool written = append_member(out, "state", reply.state) && append_member(out, "revision", reply.revision) &&
                 append_records(out, reply) &&
                 append_member(out, "lease", reply.lease ? Json(*reply.lease) : Json(nullptr));
  if (written && reply.backup) written = append_member(out, "backup", *reply.backup);
  if (written && reply.preview) written = append_member(out, "preview", preview_json(*reply.preview));
  if (!written) return std::nullopt;
  out.push_back('}');
  // The closing NUL is part of the buffer, so the text's length is one less than its size.
  out.push_back('\0');
  return out;
}

}  // namespace orvane::logging
