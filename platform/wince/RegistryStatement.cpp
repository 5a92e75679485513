/*
 * Wraps one prepared SQLite statement and maps SQLite result codes to the device's error codes.
 * Every failing call goes through CheckSqlite, which throws a RegistryFailure carrying the mapped
 * code and SQLite's message; RegistryDatabase catches it in Read or Write. The Bind calls chain on
 * the same statement, Step advances one row, Run steps to the end, and the column readers copy the
 * current row out.
 */
#include "wince/RegistryStatement.h"

#include <limits>

#include "wince/WideUtf8.h"

namespace qel {

LONG RegistryErrorFor(int sqliteCode, LONG fallback) {
  // Only the primary code is switched on, so extended codes map with their primary; anything else,
  // such as SQLITE_BUSY after the timeout, becomes the caller's fallback.
  switch (sqliteCode & 0xFF) {
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return ERROR_BADDB;
    case SQLITE_CANTOPEN:
      return ERROR_CANTOPEN;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    case SQLITE_NOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_TOOBIG:
      return ERROR_INVALID_PARAMETER;
    default:
      return fallback;
  }
}

void CheckSqlite(sqlite3* db, int sqliteCode, LONG fallback) {
  // ROW and DONE are normal results of stepping, not failures.
  if (sqliteCode == SQLITE_OK || sqliteCode == SQLITE_ROW || sqliteCode == SQLITE_DONE) {
    return;
  }
  // With a connection, its message describes the latest error; without one, SQLite's generic text
  // for the code is used.
  throw RegistryFailure{RegistryErrorFor(sqliteCode, fallback),
                        db ? sqlite3_errmsg(db) : sqlite3_errstr(sqliteCode)};
}

RegistryStatement::RegistryStatement(sqlite3* db, std::string_view sql) : db_(db) {
  sqlite3_stmt* raw = nullptr;
  const int result =
      sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  statement_.reset(raw);
  // A failure to prepare defaults to ERROR_BADDB, as when a table is missing from the file.
  CheckSqlite(db, result, ERROR_BADDB);
}

RegistryStatement& RegistryStatement::Bind(int index, std::int64_t value) {
  CheckSqlite(db_, sqlite3_bind_int64(statement_.get(), index, value), ERROR_INVALID_PARAMETER);
  return *this;
}

RegistryStatement& RegistryStatement::Bind(int index, std::u16string_view text) {
  // A UTF-16 unit becomes at most 3 UTF-8 bytes, so this bound keeps the encoded length within
  // int.
  if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max() / 3)) {
    throw RegistryFailure{ERROR_INVALID_PARAMETER, {}};
  }
  // Our own UTF-8: sqlite3_bind_text16 would take a first U+FEFF or U+FFFE for a byte-order
  // mark. The string's pointer is never null, so an empty text binds '' and not NULL.
  const std::string utf8 = EncodeWideAsUtf8(text);
  CheckSqlite(db_,
              sqlite3_bind_text(statement_.get(), index, utf8.c_str(), static_cast<int>(utf8.size()),
                                SQLITE_TRANSIENT),
              ERROR_INVALID_PARAMETER);
  return *this;
}

RegistryStatement& RegistryStatement::BindBlob(int index, const void* data, size_t size) {
  if (size > static_cast<size_t>(std::numeric_limits<int>::max())) {
    throw RegistryFailure{ERROR_INVALID_PARAMETER, {}};
  }
  // A null pointer would bind SQL NULL; pointing at kEmpty binds an empty blob instead, which the
  // data column's NOT NULL accepts.
  static const BYTE kEmpty = 0;
  CheckSqlite(db_,
              sqlite3_bind_blob(statement_.get(), index, size ? data : &kEmpty,
                                static_cast<int>(size), SQLITE_TRANSIENT),
              ERROR_INVALID_PARAMETER);
  return *this;
}

bool RegistryStatement::Step() {
  const int result = sqlite3_step(statement_.get());
  CheckSqlite(db_, result,
              sqlite3_stmt_readonly(statement_.get()) ? ERROR_CANTREAD : ERROR_CANTWRITE);
  return result == SQLITE_ROW;
}

void RegistryStatement::Run() {
  // Steps until SQLITE_DONE, discarding any rows.
  while (Step()) {
  }
}

std::int64_t RegistryStatement::Int64(int column) const {
  return sqlite3_column_int64(statement_.get(), column);
}

std::u16string RegistryStatement::Text(int column) const {
  // The text is fetched before its size, as SQLite requires; a null pointer means SQL NULL and
  // gives an empty string.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
  const int bytes = sqlite3_column_bytes(statement_.get(), column);
  return text ? DecodeUtf8AsWide(std::string_view(text, static_cast<size_t>(bytes))) : std::u16string();
}

std::vector<BYTE> RegistryStatement::Blob(int column) const {
  const auto* data = static_cast<const BYTE*>(sqlite3_column_blob(statement_.get(), column));
  const int bytes = sqlite3_column_bytes(statement_.get(), column);
  // A null pointer, for NULL or a zero-length blob, gives an empty vector.
  return data ? std::vector<BYTE>(data, data + bytes) : std::vector<BYTE>();
}

}  // namespace qel
