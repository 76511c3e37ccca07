/*
 * Builds the share card, an SVG square, by putting three escaped texts between four fixed pieces.
 * read_selection turns a JSON argument into a Selection with an optional duration.
 * render_share_card uses duration_text to build the duration line and the aria-label sentence, and
 * passes every inserted text through escape_xml. Without a duration, the duration and qualifier
 * text elements stay empty.
 */
#include "logging/share_card.h"

#include <array>

#include "support/json_record.h"

namespace orvane::logging {
namespace {

// The sentence that opens the aria-label; the drawn text shows it split over two lines.
constexpr std::string_view kMoment = "A moment for my well-being.";
constexpr std::string_view kQualifier = "Self-reported timing.";

// The card between its three inserted texts: before the label, between the
// label and the duration, between the duration and the qualifier, and after.
constexpr std::array<std::string_view, 4> kCardPieces{
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1080\" height=\"1080\" viewBox=\"0 0 1080 1080\" "
    "role=\"img\" aria-label=\"",
    "\">\r\n"
    "<rect width=\"1080\" height=\"1080\" fill=\"#152a35\"/>\r\n"
    "<circle cx=\"540\" cy=\"320\" r=\"100\" fill=\"none\" stroke=\"#e6b766\" stroke-width=\"8\"/>\r\n"
    "<path d=\"M540 250V320L590 350\" fill=\"none\" stroke=\"#f5f0e7\" stroke-width=\"8\" "
    "stroke-linecap=\"round\"/>\r\n"
    "<text x=\"540\" y=\"540\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"52\" "
    "fill=\"#f5f0e7\">A moment for</text>\r\n"
    "<text x=\"540\" y=\"610\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"52\" "
    "fill=\"#f5f0e7\">my well-being.</text>\r\n"
    "<text x=\"540\" y=\"740\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"30\" "
    "fill=\"#f5f0e7\">",
    "</text>\r\n"
    "<text x=\"540\" y=\"800\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"26\" "
    "fill=\"#f5f0e7\">",
    "</text>\r\n"
    "</svg>\r\n",
};

}  // namespace

orvane::Result<Selection> read_selection(const Json& value) {
  // Any member name other than durationMs makes finish fail.
  RecordReader record(value, {"durationMs"});
  Selection selection;
  selection.duration_ms = record.optional_u64("durationMs");
  // The reader's error is passed on as it is.
  if (auto done = record.finish(); !done) return Error{done.error()};
  return selection;
}

std::string duration_text(std::uint64_t duration_ms) {
  // Hours are whole hours, uncapped; minutes are what remains, modulo 60. For 90,061,000 ms:
  // 90,061,000 / 3,600,000 = 25, and 90,061,000 / 60,000 = 1501, 1501 % 60 = 1, giving "Recorded
  // duration: 25h 1m.".
  return "Recorded duration: " + std::to_string(duration_ms / 3'600'000) + "h " +
         std::to_string(duration_ms / 60'000 % 60) + "m.";
}

std::string escape_xml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Works byte by byte, so the bytes of a multibyte UTF-8 character (all 0x80 or above) pass
  // unchanged.
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string render_share_card(const Selection& selection) {
  std::string duration;
  std::string label(kMoment);
  std::string qualifier;
  if (selection.duration_ms) {
    duration = duration_text(*selection.duration_ms);
    // With a duration of 90,061,000 ms the label becomes "A moment for my well-being. Recorded
    // duration: 25h 1m. Self-reported timing.".
    label += " " + duration + " " + std::string(kQualifier);
    qualifier = kQualifier;
  }
  // Every inserted text is escaped, though today's texts need none of it.
  std::string card(kCardPieces[0]);
  card += escape_xml(label);
  card += kCardPieces[1];
  card += escape_xml(duration);
  card += kCardPieces[2];
  card += escape_xml(qualifier);
  card += kCardPieces[3];
  return card;
}

}  // namespace orvane::logging
