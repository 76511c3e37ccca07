// The desktop options' strict form, its fixed writing order and its row.

#include <gtest/gtest.h>

#include "clock/clock_store.h"
#include "clock/options.h"
#include "fixtures.h"

namespace orvane::clock {
namespace {

using namespace orvane::clock::testing;

// The expected text shows keys always written as background, notifications, autostart, whatever
// their values. A default-constructed Options serializes as all false.
TEST(OptionsTest, WrittenInTheFixedOrder) {
  EXPECT_EQ(serialize_options({true, true, true}),
            R"({"background":true,"notifications":true,"autostart":true})");
  EXPECT_EQ(serialize_options({true, false, false}),
            R"({"background":true,"notifications":false,"autostart":false})");
  EXPECT_EQ(serialize_options({}), R"({"background":false,"notifications":false,"autostart":false})");
}

// Reading accepts the object form with keys in any order, or a three-element array in field order,
// with white space around it. It refuses extra, missing or repeated keys, non-boolean values,
// arrays of the wrong length, trailing text, bytes before the text, null, and any embedded NUL.
TEST(OptionsTest, StrictReading) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    bool ok;
  };
  // The rows built with the s suffix keep their NUL byte and whatever follows it in the
  // std::string. A plain literal would end the string at the first NUL, and the row would then
  // test something else.
  const Case cases[] = {
      {R"({"background":true,"notifications":false,"autostart":true})", true},
      {R"({"autostart":true,"background":true,"notifications":false})", true},
      {"[true,false,true]", true},
      {" [true,false,true] \n", true},
      {R"({"background":true,"notifications":false,"autostart":true,"x":1})", false},
      {R"({"background":true,"notifications":false})", false},
      {R"({"background":true,"notifications":false,"autostart":true,"autostart":true})", false},
      {R"({"background":"true","notifications":false,"autostart":true})", false},
      {R"({"background":1,"notifications":false,"autostart":true})", false},
      {"[true,false]", false},
      {"[true,false,true,true]", false},
      {"[true,false,1]", false},
      {R"({"background":true,"notifications":false,"autostart":true} x)", false},
      {"\xEF\xBB\xBF[true,false,true]", false},
      {"null", false},
      {"[true,false,true]\0"s, false},
      {"[true,false,true] \0[false,false,false]"s, false},
      {"\0[true,false,true]"s, false},
  };
  // Only ok() is compared; the streamed text names the row that failed.
  for (const Case& c : cases) EXPECT_EQ(parse_options_text(c.text).ok(), c.ok) << c.text;
  // The array form maps by position: the first element is background, the second notifications,
  // the third autostart.
  EXPECT_EQ(*parse_options_text("[true,false,true]"), (Options{true, false, true}));
}

TEST(OptionsTest, StoredRowRoundTripsAndAnythingUnreadableLoadsAllFalse) {
  TempDir dir;
  ClockStore store = open_clock_store(dir.str());
  auto& db = std::get<sqlite::Database>(store);
  // With nothing stored yet, loading yields the all-false default.
  EXPECT_EQ(load_options(db), Options{});
  ASSERT_TRUE(store_options(db, {true, false, true}).ok());
  EXPECT_EQ(load_options(db), (Options{true, false, true}));
  // A second store replaces the first rather than adding a row: id 1 holds the latest values.
  ASSERT_TRUE(store_options(db, {false, true, false}).ok());
  EXPECT_EQ(load_options(db), (Options{false, true, false}));
  // The stored text is the fixed-order object form, never the array form, even though reading
  // accepts both.
  auto select = db.prepare("SELECT data FROM desktop_options WHERE id=1");
  ASSERT_EQ(select->step(), sqlite::Step::Row);
  EXPECT_EQ(select->column_text(0), R"({"background":false,"notifications":true,"autostart":false})");
  // Replacing select with an empty Statement drops the prepared read before the seeds run on the
  // same connection.
  select = sqlite::Statement();

  // Each seed breaks the row in a different way: an unknown key, a short array, a BLOB instead of
  // text, one raw byte cast to text, a NUL with or without trailing junk, and no row at all.
  for (sqlite::Sql seed : {
           sqlite::Sql(R"(UPDATE desktop_options SET data='{"background":true,"notifications":true,"autostart":true,"x":1}')"),
           sqlite::Sql("UPDATE desktop_options SET data='[true,true]'"),
           sqlite::Sql("UPDATE desktop_options SET data=x'5b747275652c747275652c747275655d'"),  // a BLOB
           sqlite::Sql("UPDATE desktop_options SET data=CAST(x'ff' AS TEXT)"),
           sqlite::Sql("UPDATE desktop_options SET data='[true,true,true]'||char(0)"),
           sqlite::Sql("UPDATE desktop_options SET data='[true,true,true]'||char(0)||'junk'"),
           sqlite::Sql("DELETE FROM desktop_options"),
       }) {
    ASSERT_TRUE(db.exec(seed).ok());
    // load_options returns a plain Options, so every unreadable row comes back as the all-false
    // default rather than an error.
    EXPECT_EQ(load_options(db), Options{});
  }
}

}  // namespace
}  // namespace orvane::clock
