#include "support/sqlite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace orvane::sqlite {
namespace {

// SQLite creates missing files with 0644 and follows a symbolic link at the
// name, creating its target when that is missing. The databases hold a
// person's schedule and history, so the file is opened here first: refused
// when the name is a link or not a regular file, created 0600 when missing.
// SQLite gives its journal the main file's mode. An existing file keeps
// whatever mode it has.
Result<void> claim_database_file(const std::string& path) {
  const int fd =
      ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    if (errno == ELOOP) return fail(path + " is a symbolic link");
    return fail(path + ": " + std::strerror(errno));
  }
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  if (!regular) return fail(path + " is not a regular file");
  return {};
}

}  // namespace

Statement::Statement(Statement&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(handle_); }

bool Statement::bind_text(int index, std::string_view text) {
  return sqlite3_bind_text64(handle_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8) == SQLITE_OK;
}

bool Statement::bind_blob(int index, std::span<const std::uint8_t> bytes) {
  return sqlite3_bind_blob64(handle_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) ==
         SQLITE_OK;
}

bool Statement::bind_null(int index) { return sqlite3_bind_null(handle_, index) == SQLITE_OK; }

Step Statement::step() {
  switch (sqlite3_step(handle_)) {
    case SQLITE_ROW:
      return Step::Row;
    case SQLITE_DONE:
      return Step::Done;
    default:
      return Step::Error;
  }
}

void Statement::reset() { sqlite3_reset(handle_); }

void Statement::clear_bindings() { sqlite3_clear_bindings(handle_); }

void KeptStatement::finish() {
  if (statement_ == nullptr) return;
  statement_->reset();
  statement_->clear_bindings();
  statement_ = nullptr;
}

int Statement::column_type(int column) const { return sqlite3_column_type(handle_, column); }

std::int64_t Statement::column_int64(int column) const {
  return sqlite3_column_int64(handle_, column);
}

std::string_view Statement::column_text(int column) const {
  const auto* text = sqlite3_column_text(handle_, column);
  const int size = sqlite3_column_bytes(handle_, column);
  if (text == nullptr) return {};
  return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)};
}

std::span<const std::uint8_t> Statement::column_blob(int column) const {
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(handle_, column));
  const int size = sqlite3_column_bytes(handle_, column);
  if (bytes == nullptr) return {};
  return {bytes, static_cast<std::size_t>(size)};
}

Database::Database(Database&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), kept_(std::move(other.kept_)) {}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, nullptr);
    kept_ = std::move(other.kept_);
  }
  return *this;
}

Database::~Database() { close(); }

void Database::close() {
  // Every statement is finalised by its owner before this point, the kept
  // ones here, so close cannot be refused as busy.
  kept_.clear();
  if (handle_ != nullptr) sqlite3_close(std::exchange(handle_, nullptr));
}

Result<Database> Database::open(const std::string& path) {
  if (auto claimed = claim_database_file(path); !claimed) return Error{claimed.error()};
  sqlite3* handle = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                    SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
  Database database(handle);
  if (rc != SQLITE_OK) return fail(handle ? sqlite3_errmsg(handle) : "out of memory");
  return database;
}

bool Database::set_busy_timeout(int milliseconds) {
  return sqlite3_busy_timeout(handle_, milliseconds) == SQLITE_OK;
}

bool Database::apply_connection_settings() {
  int enabled = -1;
  if (sqlite3_db_config(handle_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &enabled) != SQLITE_OK ||
      enabled != 0) {
    return false;
  }
  // A page cache of 16 MiB, above the 2 MiB default: the private log's row
  // of a full log spans about 800 pages, read for the request's checks and
  // again when the row is written. SQLite keeps cached pages from one
  // transaction to the next while no other connection changed the file.
  return exec("PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL; PRAGMA mmap_size=0; "
              "PRAGMA secure_delete=ON; PRAGMA journal_mode=DELETE; PRAGMA cache_size=-16384;")
      .ok();
}

Result<void> Database::exec(Sql sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  std::string text = message ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  return fail(std::move(text));
}

Result<Statement> Database::prepare(Sql sql) {
  sqlite3_stmt* handle = nullptr;
  const int rc = sqlite3_prepare_v2(handle_, sql.c_str(), -1, &handle, nullptr);
  Statement statement(handle);
  if (rc != SQLITE_OK || handle == nullptr) return fail(last_error());
  return statement;
}

Result<KeptStatement> Database::keep(Sql sql) {
  for (auto& [text, statement] : kept_) {
    if (std::strcmp(text, sql.c_str()) == 0) return KeptStatement(statement);
  }
  auto prepared = prepare(sql);
  if (!prepared) return Error{prepared.error()};
  kept_.emplace_back(sql.c_str(), std::move(*prepared));
  return KeptStatement(kept_.back().second);
}

Result<std::int32_t> Database::user_version() {
  auto statement = prepare("PRAGMA user_version");
  if (!statement) return Error{statement.error()};
  if (statement->step() != Step::Row || statement->column_type(0) != SQLITE_INTEGER) {
    return fail(last_error());
  }
  return static_cast<std::int32_t>(statement->column_int64(0));
}

bool Database::in_transaction() const {
  return handle_ != nullptr && sqlite3_get_autocommit(handle_) == 0;
}

void Database::rollback_if_open() {
  if (in_transaction()) (void)exec("ROLLBACK");
}

std::int64_t Database::total_changes() const { return sqlite3_total_changes64(handle_); }

std::string Database::last_error() const {
  return handle_ ? sqlite3_errmsg(handle_) : "no connection";
}

}  // namespace orvane::sqlite
