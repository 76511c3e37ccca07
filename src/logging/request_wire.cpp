/*
 * Checks and decodes one private-log request text into a Request. read_logging_request admits the
 * text by window label and byte count, then decode_logging_request parses it strictly, looks the
 * "op" text up in kRequestOps and passes its index to read_members. There the index picks the op's
 * allowed member names and a lambda that reads them through OpMembers, a wrapper over
 * RecordReader, into the matching struct. OpMembers::ok runs the reader's finish only after the
 * lambda, so every member is read before the check for leftovers. The TreeScrub made right after
 * parsing wipes the tree's strings on every later return, success or failure.
 */
#include "logging/request_wire.h"

#include <sodium.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "support/json_record.h"

namespace orvane::logging {
namespace {

// The one error every decoding failure here answers, whatever the reader's reason was.
Error<LoggingError> invalid_data() { return fail(LoggingError::InvalidData); }

// Zeroes every text the parsed tree holds, whatever became of the request,
// so the tree frees neither a passphrase nor a refused request's records
// (a taken member has left null behind).
class TreeScrub {
 public:
  explicit TreeScrub(Json& root) : root_(root) {}
  TreeScrub(const TreeScrub&) = delete;
  TreeScrub& operator=(const TreeScrub&) = delete;
  // Runs when decode_logging_request returns, after the returned Request has been built from the
  // tree, so the wipe cannot reach values already read out.
  ~TreeScrub() { wipe_json_strings(root_); }

 private:
  // A reference: in decode_logging_request the scrub is declared after `parsed`, which owns the
  // tree, so it is destroyed first and still wipes a live tree.
  Json& root_;
};

// The members of one op, read through the strict record reader; "op" is
// among them, so it is not taken for an undefined member.
class OpMembers {
 public:
  // `members` is the complete list of allowed names for the op; `root_` is kept beside the reader
  // only so that take can reach the member itself.
  OpMembers(Json& root, std::initializer_list<std::string_view> members)
      : root_(root), reader_(root, members) {}

  std::string text(std::string_view name) { return reader_.text(name); }
  bool boolean(std::string_view name) { return reader_.boolean(name); }

  // On any failure this gives an empty value, which is never used: read_op drops the whole request
  // once ok() is false.
  SecretChars secret(std::string_view name) {
    const Json& value = reader_.any(name);
    if (!reader_.ok()) return {};
    if (!value.is_string()) {
      reader_.refuse("`" + std::string(name) + "` is not a string");
      return {};
    }
    return secret_chars(value.get_ref<const std::string&>());
  }

  // Moves a member of any kind out of the tree, which is dropped after.
  Json take(std::string_view name) {
    // Called only for the check it makes; its result is ignored, and the member is found again
    // below.
    reader_.any(name);
    if (!reader_.ok()) return nullptr;
    // find is dereferenced unchecked, so this line is reached only when the reader reports no
    // failure after `any`.
    return std::move(*root_.find(std::string(name)));
  }

  // Asks finish, so leftovers and earlier refusals both count; read_op calls it only after the
  // lambda has read every member.
  bool ok() const { return reader_.finish().ok(); }

 private:
  Json& root_;
  RecordReader reader_;
};

// The lambda runs first and fills the request; if any read or the final check failed, that request
// is discarded and only invalid_data is answered.
template <class Read>
Result<Request> read_op(Json& root, std::initializer_list<std::string_view> members, Read read) {
  OpMembers in(root, members);
  Request request = read(in);
  if (!in.ok()) return invalid_data();
  return request;
}

// Braced lists read their members left to right.
Result<Request> read_members(std::size_t op, Json& root) {
  // `op` is an index into kRequestOps, so each case number is also the Request alternative's
  // index. The default is reached only with 11, "restore", because decode_logging_request passes
  // only indices of that 12-entry array.
  switch (op) {
    case 0:
      return read_op(root, {"op"}, [](OpMembers&) -> Request { return Status{}; });
    case 1:
      return read_op(root, {"op", "expected", "secret", "consent"}, [](OpMembers& in) -> Request {
        return Enroll{in.text("expected"), in.secret("secret"), in.boolean("consent")};
      });
    case 2:
      return read_op(root, {"op", "expected", "secret"}, [](OpMembers& in) -> Request {
        return Unlock{in.text("expected"), in.secret("secret")};
      });
    case 3:
      return read_op(root, {"op", "expected", "lease", "records"}, [](OpMembers& in) -> Request {
        // take moves the records value out, so any JSON kind is accepted here and the tree keeps
        // null in its place.
        return Save{in.text("expected"), in.text("lease"), in.take("records")};
      });
    case 4:
      return read_op(root, {"op", "expected", "lease"}, [](OpMembers& in) -> Request {
        return Delete{in.text("expected"), in.text("lease")};
      });
    case 5:
      return read_op(root, {"op"}, [](OpMembers&) -> Request { return Lock{}; });
    case 6:
      return read_op(root, {"op", "lease"},
                     [](OpMembers& in) -> Request { return Touch{in.text("lease")}; });
    case 7:
      return read_op(root, {"op", "expected", "lease", "old", "secret"}, [](OpMembers& in) -> Request {
        // "old" is read before "secret", in the order of ChangeSecret's fields.
        return ChangeSecret{in.text("expected"), in.text("lease"), in.secret("old"), in.secret("secret")};
      });
    case 8:
      return read_op(root, {"op", "expected", "confirmation"}, [](OpMembers& in) -> Request {
        return Forget{in.text("expected"), in.text("confirmation")};
      });
    case 9:
      return read_op(root, {"op", "expected", "lease", "secret"}, [](OpMembers& in) -> Request {
        return Export{in.text("expected"), in.text("lease"), in.secret("secret")};
      });
    case 10:
      return read_op(root, {"op", "expected", "lease", "secret", "backup"}, [](OpMembers& in) -> Request {
        return PreviewRestore{in.text("expected"), in.text("lease"), in.secret("secret"), in.text("backup")};
      });
    default:
      return read_op(root, {"op", "expected", "lease", "token"}, [](OpMembers& in) -> Request {
        return Restore{in.text("expected"), in.text("lease"), in.text("token")};
      });
  }
}

}  // namespace

// The label must match "main" exactly, and a text of exactly kMaxRequestTextBytes bytes is still
// admitted.
Result<void> admit_logging_request(std::string_view window_label, std::size_t text_bytes) {
  if (window_label != kLoggingWindow || text_bytes > kMaxRequestTextBytes) {
    return fail(LoggingError::Denied);
  }
  return {};
}

Result<Request> decode_logging_request(std::string_view text) {
  auto parsed = parse_json_strict(text);
  if (!parsed) return invalid_data();
  Json& root = *parsed;
  // Made before any check of the tree, so each return below still wipes it.
  const TreeScrub scrub(root);
  if (!root.is_object()) return invalid_data();
  const auto op_member = root.find("op");
  // A missing "op" and one that is not a string are both answered invalid_data.
  if (op_member == root.end() || !op_member->is_string()) return invalid_data();
  const auto& op_name = op_member->get_ref<const std::string&>();
  // An exact, case-sensitive match: "Status" or "save " is unknown.
  const auto known = std::find(kRequestOps.begin(), kRequestOps.end(), op_name);
  if (known == kRequestOps.end()) return invalid_data();
  // The position in kRequestOps, 0 for "status" to 11 for "restore".
  const auto op = static_cast<std::size_t>(known - kRequestOps.begin());

  return read_members(op, root);
}

Result<Request> read_logging_request(std::string_view window_label, std::string_view text) {
  // Admission comes first, so a denied or oversized text is never parsed; its "denied" is passed
  // on unchanged.
  if (auto admitted = admit_logging_request(window_label, text.size()); !admitted) {
    return fail(admitted.error());
  }
  return decode_logging_request(text);
}

}  // namespace orvane::logging
