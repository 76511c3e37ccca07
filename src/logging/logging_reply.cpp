#include "logging/logging_reply.h"

#include <algorithm>

#include "support/json_member_order.h"

namespace orvane::logging {
namespace {

bool by_name(const Json::object_t::value_type& a, const Json::object_t::value_type& b) { return a.first < b.first; }

}  // namespace

void sort_members(Json& value) {
  if (value.is_array()) {
    for (Json& item : value) sort_members(item);
    return;
  }
  if (!value.is_object()) return;
  auto& members = value.get_ref<Json::object_t&>();
  for (auto& member : members) sort_members(member.second);
  if (std::is_sorted(members.begin(), members.end(), by_name)) return;
  // A member's name cannot be assigned to, so the members cannot trade
  // places: the object is rebuilt in order from its moved values. Names are
  // unique, so the object's own duplicate check is not needed on the way.
  Json::object_t::Container sorted;
  sorted.reserve(members.size());
  visit_in_name_order(members, [&](Json::object_t::value_type& member) {
    sorted.emplace_back(member.first, std::move(member.second));
    return true;
  });
  static_cast<Json::object_t::Container&>(members) = std::move(sorted);
}

Json logging_reply_json(LoggingReply reply) {
  Json object = Json::object();
  object.get_ref<Json::object_t&>().reserve(5);  // never grown (see sort_members)
  object["state"] = std::move(reply.state);
  object["revision"] = std::move(reply.revision);
  if (reply.records) {
    sort_members(*reply.records);
    object["records"] = std::move(*reply.records);
  } else {
    object["records"] = nullptr;
  }
  object["lease"] = reply.lease ? Json(std::move(*reply.lease)) : Json(nullptr);
  if (reply.backup) object["backup"] = std::move(*reply.backup);
  if (reply.preview) {
    Json preview = Json::object();
    preview["token"] = std::move(reply.preview->token);
    preview["sessions"] = reply.preview->sessions;
    preview["entries"] = reply.preview->entries;
    preview["expired"] = reply.preview->expired;
    preview["active"] = reply.preview->active;
    object["preview"] = std::move(preview);
  }
  return object;
}

}  // namespace orvane::logging
