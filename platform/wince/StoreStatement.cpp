/*
 * Wraps one prepared statement of the object store. The constructor prepares it as persistent, and
 * a unique_ptr finalises it unless Abandon releases it. Every failing call goes through Fail,
 * which throws StoreSqliteFailure with SQLite's code and the connection's message. Both blob binds
 * share one helper and differ only in whether SQLite copies the bytes.
 */
#include "wince/StoreStatement.h"

namespace qel {

StoreStatement::StoreStatement(sqlite3* db, std::string_view sql) : db_(db) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  // The handle is kept before the check, so whatever SQLite returned is finalised even when Fail
  // throws from the constructor.
  statement_.reset(raw);
  if (rc != SQLITE_OK) {
    Fail(rc);
  }
}

void StoreStatement::Fail(int sqliteCode) const {
  throw StoreSqliteFailure{sqliteCode, sqlite3_errmsg(db_)};
}

void StoreStatement::Bind(int index, std::int64_t value) {
  if (const int rc = sqlite3_bind_int64(statement_.get(), index, value); rc != SQLITE_OK) {
    Fail(rc);
  }
}

namespace {

int BindBlobBytes(sqlite3_stmt* statement, int index, std::string_view bytes, sqlite3_destructor_type lifetime) {
  // A zero-length blob must still be a blob, not NULL: bind a non-null pointer.
  static const char empty = 0;
  const char* data = bytes.empty() ? &empty : bytes.data();
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once; SQLITE_STATIC makes it read them in
  // place until reset.
  return sqlite3_bind_blob64(statement, index, data, bytes.size(), lifetime);
}

}  // namespace

void StoreStatement::BindBlob(int index, std::string_view bytes) {
  if (const int rc = BindBlobBytes(statement_.get(), index, bytes, SQLITE_TRANSIENT); rc != SQLITE_OK) {
    Fail(rc);
  }
}

void StoreStatement::BindBlobInPlace(int index, std::string_view bytes) {
  if (const int rc = BindBlobBytes(statement_.get(), index, bytes, SQLITE_STATIC); rc != SQLITE_OK) {
    Fail(rc);
  }
}

bool StoreStatement::Step() {
  const int rc = sqlite3_step(statement_.get());
  if (rc == SQLITE_ROW) {
    return true;
  }
  if (rc == SQLITE_DONE) {
    return false;
  }
  // Fail never returns, so nothing follows it.
  Fail(rc);
}

void StoreStatement::Run() {
  while (Step()) {
  }
}

void StoreStatement::Reset() {
  sqlite3_reset(statement_.get());
  // Clearing after the reset leaves any parameter that the next run does not bind as NULL, and
  // drops pointers to in-place blobs.
  sqlite3_clear_bindings(statement_.get());
}

std::int64_t StoreStatement::Int64(int column) const {
  return sqlite3_column_int64(statement_.get(), column);
}

bool StoreStatement::IsNull(int column) const {
  return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

std::string_view StoreStatement::Blob(int column) const {
  const void* data = sqlite3_column_blob(statement_.get(), column);
  const int size = sqlite3_column_bytes(statement_.get(), column);
  // The pointer is fetched before the size, the order SQLite asks for; a NULL column or
  // zero-length blob gives an empty view.
  return data ? std::string_view(static_cast<const char*>(data), static_cast<size_t>(size))
              : std::string_view();
}

}  // namespace qel
