#include "logging/logging_reply.h"

#include <algorithm>
#include <vector>

namespace orvane::logging {

Json with_sorted_members(Json value) {
  if (value.is_array()) {
    for (Json& item : value) item = with_sorted_members(std::move(item));
    return value;
  }
  if (!value.is_object()) return value;
  auto& members = value.get_ref<Json::object_t&>();
  std::vector<Json::object_t::value_type*> order;
  order.reserve(members.size());
  for (auto& member : members) order.push_back(&member);
  std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  // Sized first: an object's members are pairs with a constant name, which
  // a growing vector copies instead of moving, and the copies' old trees
  // would be freed unwiped.
  Json sorted = Json::object();
  sorted.get_ref<Json::object_t&>().reserve(order.size());
  for (auto* member : order) sorted[member->first] = with_sorted_members(std::move(member->second));
  return sorted;
}

Json logging_reply_json(LoggingReply reply) {
  Json object = Json::object();
  object.get_ref<Json::object_t&>().reserve(5);  // never grown (see with_sorted_members)
  object["state"] = std::move(reply.state);
  object["revision"] = std::move(reply.revision);
  object["records"] = reply.records ? with_sorted_members(std::move(*reply.records)) : Json(nullptr);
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
