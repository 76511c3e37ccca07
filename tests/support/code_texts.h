#pragma once
// The check each boundary's codes get: every member has the text the page
// compares, and no two members share one.

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string_view>
#include <utility>

namespace orvane::testing {

template <class Code, class TextOf>
void expect_code_texts(std::initializer_list<std::pair<Code, std::string_view>> table, TextOf text_of) {
  std::set<std::string_view> texts;
  for (const auto& [code, text] : table) {
    EXPECT_EQ(text_of(code), text);
    texts.insert(text_of(code));
  }
  EXPECT_EQ(texts.size(), table.size());
}

}  // namespace orvane::testing
