#pragma once
// A thin owner of SQLite connections and prepared statements. SQL texts are
// compile-time constants (see Sql); values only ever travel as numbered
// parameters, so no input can change what a statement does.

#include <sqlite3.h>

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "support/result.h"

namespace orvane::sqlite {

// A statement text known at compile time. The consteval constructor refuses
// anything built at run time, which keeps input out of SQL by construction.
class Sql {
 public:
  consteval Sql(const char* text) : text_(text) {}  // NOLINT: implicit on purpose
  const char* c_str() const { return text_; }

 private:
  const char* text_;
};

enum class Step { Row, Done, Error };

class Statement {
 public:
  Statement() = default;
  explicit Statement(sqlite3_stmt* handle) : handle_(handle) {}
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Parameters are numbered from 1, as ?1, ?2 in the text.
  [[nodiscard]] bool bind_text(int index, std::string_view text);
  [[nodiscard]] bool bind_blob(int index, std::span<const std::uint8_t> bytes);
  [[nodiscard]] bool bind_null(int index);

  Step step();
  // Makes the statement ready to run again; its parameters stay bound.
  void reset();
  // Unbinds every parameter, so the statement holds no copy of a value.
  void clear_bindings();

  // Columns are numbered from 0. The type is SQLite's storage class of the
  // current row's value (SQLITE_INTEGER, SQLITE_TEXT, ...).
  int column_type(int column) const;
  std::int64_t column_int64(int column) const;
  std::string_view column_text(int column) const;
  std::span<const std::uint8_t> column_blob(int column) const;

 private:
  sqlite3_stmt* handle_ = nullptr;
};

// One use of a statement the connection keeps prepared (Database::keep).
// Ending the use resets it, which ends the read it may hold open, and
// unbinds its parameters, so it keeps no copy of a value between uses.
class KeptStatement {
 public:
  explicit KeptStatement(Statement& statement) : statement_(&statement) {}
  KeptStatement(KeptStatement&& other) noexcept
      : statement_(std::exchange(other.statement_, nullptr)) {}
  KeptStatement& operator=(KeptStatement&&) = delete;
  KeptStatement(const KeptStatement&) = delete;
  KeptStatement& operator=(const KeptStatement&) = delete;
  ~KeptStatement() { finish(); }

  Statement* operator->() const { return statement_; }
  // Ends the use now, before the owner's scope does (before a COMMIT).
  void finish();

 private:
  Statement* statement_;
};

class Database {
 public:
  Database() = default;
  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  // Opens read-write, creating the file (mode 0600) when it is missing, with
  // URI names allowed and without SQLite's connection mutex: each connection
  // is used under its owner's lock only. `path` is a plain file path; a name
  // that is a symbolic link, or anything but a regular file, is refused.
  static Result<Database> open(const std::string& path);

  bool is_open() const { return handle_ != nullptr; }
  void close();

  [[nodiscard]] bool set_busy_timeout(int milliseconds);
  // What the program's own build options would otherwise fix: foreign keys
  // on, synchronous FULL, no memory mapping, no extension loading; and the
  // pragmas every connection of this program carries (secure delete, the
  // rollback journal, a 16 MiB page cache).
  [[nodiscard]] bool apply_connection_settings();

  // Runs a fixed batch of statements.
  Result<void> exec(Sql sql);
  Result<Statement> prepare(Sql sql);
  // The statement for `sql`, prepared on its first use and kept until the
  // connection closes: for the statements every command runs. One use at a
  // time per text.
  Result<KeptStatement> keep(Sql sql);

  // Reads "PRAGMA user_version" as SQLite stores it (a signed 32-bit value).
  Result<std::int32_t> user_version();

  bool in_transaction() const;
  // Sends "ROLLBACK" when a transaction is open; its own failure is ignored
  // because the caller is already answering an earlier error.
  void rollback_if_open();

  std::int64_t total_changes() const;
  std::string last_error() const;
  sqlite3* handle() const { return handle_; }

 private:
  explicit Database(sqlite3* handle) : handle_(handle) {}
  sqlite3* handle_ = nullptr;
  // Finalised before the handle closes; a deque, so a statement in use stays
  // where it is while another is added.
  std::deque<std::pair<const char*, Statement>> kept_;
};

}  // namespace orvane::sqlite
