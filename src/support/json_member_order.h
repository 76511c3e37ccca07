#pragma once
// An object's members in ascending byte order of their names, the order of
// the canonical text and of a reply's records. A record has a handful of
// members, so their order is sorted on the stack; only a larger object takes
// a buffer from the heap.

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "support/json_value.h"

namespace orvane {

// Calls `visit` with each member in name order while it answers true.
template <class Members, class Visit>
void visit_in_name_order(Members& members, Visit visit) {
  using Member = decltype(&*members.begin());
  constexpr std::size_t kOnStack = 16;
  std::array<Member, kOnStack> small;
  std::vector<Member> large;
  Member* order = small.data();
  if (members.size() > kOnStack) {
    large.resize(members.size());
    order = large.data();
  }
  std::size_t count = 0;
  for (auto& member : members) order[count++] = &member;
  std::sort(order, order + count, [](Member a, Member b) { return a->first < b->first; });
  for (std::size_t i = 0; i < count; ++i) {
    if (!visit(*order[i])) return;
  }
}

}  // namespace orvane
