/*
 * Converts the three desktop switches between the Options struct, JSON and the desktop_options
 * row. Reading goes from text to strict JSON to RecordReader. Loading falls back to all-false
 * defaults on any failure, while storing reports Failed. Writing always serialises a fresh object
 * in a fixed key order.
 */
#include "clock/options.h"

#include "support/json_record.h"
#include "support/utf8.h"

namespace orvane::clock {

Json options_to_json(const Options& options) {
  Json object = Json::object();
  object["background"] = options.background;
  object["notifications"] = options.notifications;
  object["autostart"] = options.autostart;
  return object;
}

std::string serialize_options(const Options& options) {
  return to_json_text(options_to_json(options));
}

Result<Options> read_options(const Json& value) {
  RecordReader record(value, {"background", "notifications", "autostart"},
                      RecordReader::Form::ObjectOrArray);
  Options options;
  options.background = record.boolean("background");
  options.notifications = record.boolean("notifications");
  options.autostart = record.boolean("autostart");
  // The reads above leave their failures in the reader; finish reports them, so partly read
  // Options are never returned.
  auto done = record.finish();
  if (!done) return Error{done.error()};
  return options;
}

Result<Options> parse_options_text(std::string_view text) {
  auto value = parse_json_strict(text);
  if (!value) return Error{value.error()};
  return read_options(*value);
}

Options load_options(sqlite::Database& db) {
  auto select = db.prepare("SELECT data FROM desktop_options WHERE id=1");
  // A missing row, a step error or a non-text column all fall back to defaults rather than failing
  // the caller.
  if (!select || select->step() != sqlite::Step::Row || select->column_type(0) != SQLITE_TEXT) {
    return Options{};
  }
  const std::string_view text = select->column_text(0);
  if (!is_valid_utf8(text)) return Options{};
  auto options = parse_options_text(text);
  return options ? *options : Options{};
}

Result<void, ClockError> store_options(sqlite::Database& db, const Options& options) {
  auto upsert = db.prepare(
      "INSERT INTO desktop_options(id,data) VALUES(1,?1) ON CONFLICT(id) DO UPDATE SET "
      "data=excluded.data");
  if (!upsert || !upsert->bind_text(1, serialize_options(options)) ||
      upsert->step() != sqlite::Step::Done) {
    return fail(ClockError::Failed);
  }
  return {};
}

}  // namespace orvane::clock
