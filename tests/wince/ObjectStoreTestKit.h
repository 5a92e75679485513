/*
 * These helpers let the object-store tests build Windows CE sort-order and database descriptions,
 * create and open databases, write records, read them back and build seek values. Properties
 * travel as a variant (int64 for integer and BOOL types, u16string for text, uint64 for FILETIME),
 * and the type in the low word of each id picks the CEPROPVAL union member in both directions.
 * ToPropVals points into the caller's vector, so Write keeps that vector alive for the whole call.
 * WriteRaw bypasses the API and inserts a row straight into the SQLite file, so tests can plant
 * records that the object store did not write.
 */
#pragma once
// Small helpers for the object-store tests: databases made in one call, property values built
// and read back as plain values, handles closed at scope end.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "support/TempDataFolder.h"
#include "wince/ObjectStore.h"

namespace objectstore_test {

// Property ids of the tests: number in the high word, type in the low word.
constexpr CEPROPID kDay = 0x40120040;    // FILETIME
constexpr CEPROPID kStart = 0x40080040;  // FILETIME
constexpr CEPROPID kId = 0x4000001F;     // text
constexpr CEPROPID kTitle = 0x4003001F;  // text
constexpr CEPROPID kCount = 0x40010003;  // 32-bit integer
constexpr CEPROPID kFlag = 0x400C000B;   // BOOL

inline DWORD Error() { return GetLastError(); }

// Each pair fills the next slot of rgPropID and rgdwFlags, and wNumProps ends as the number of
// pairs; for example, {{kDay, 0}} gives one key on kDay with flags 0.
inline SORTORDERSPECEX SortOrder(std::initializer_list<std::pair<CEPROPID, DWORD>> properties,
                                 WORD keyFlags = 0) {
  SORTORDERSPECEX order{};
  order.wVersion = SORTORDERSPECEX_VERSION;
  order.wKeyFlags = keyFlags;
  for (const auto& [id, flags] : properties) {
    order.rgPropID[order.wNumProps] = id;
    order.rgdwFlags[order.wNumProps] = flags;
    ++order.wNumProps;
  }
  return order;
}

inline CEDBASEINFOEX DatabaseInfo(const std::u16string& name, DWORD type,
                                  const std::vector<SORTORDERSPECEX>& orders) {
  CEDBASEINFOEX info{};
  info.wVersion = CEDBASEINFOEX_VERSION;
  // CEDB_VALIDSORTSPEC is set only when orders exist, so an empty list makes a database with no
  // sort order.
  info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDTYPE | (orders.empty() ? 0 : CEDB_VALIDSORTSPEC);
  // At most CEDB_MAXDBASENAMELEN units are copied, and because info was zeroed a shorter name
  // stays terminated.
  name.copy(info.szDbaseName, CEDB_MAXDBASENAMELEN);
  info.dwDbaseType = type;
  info.wNumSortOrder = static_cast<WORD>(orders.size());
  for (size_t i = 0; i < orders.size() && i < CEDB_MAXSORTORDER; ++i) {
    info.rgSortSpecs[i] = orders[i];
  }
  return info;
}

inline CEOID CreateDatabase(const std::u16string& name, DWORD type,
                            const std::vector<SORTORDERSPECEX>& orders) {
  CEDBASEINFOEX info = DatabaseInfo(name, type, orders);
  // The answer is the new database's oid, or 0 when creation failed; tests assert it is nonzero.
  return CeCreateDatabaseEx2(nullptr, &info);
}

// An open database handle, closed with the object.
class Database {
 public:
  // On failure CeOpenDatabaseEx2 gives INVALID_HANDLE_VALUE, which IsOpen reports and the
  // destructor skips. CEDB_AUTOINCREMENT makes each read move the cursor on, which ReadOneByOne
  // relies on.
  explicit Database(CEOID oid, DWORD flags = CEDB_AUTOINCREMENT, SORTORDERSPECEX* sort = nullptr) {
    handle_ = CeOpenDatabaseEx2(nullptr, &oid, nullptr, sort, flags, nullptr);
  }
  ~Database() {
    if (handle_ != INVALID_HANDLE_VALUE) {
      CloseHandle(handle_);
    }
  }
  // Copying is deleted so each handle is closed exactly once.
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  HANDLE get() const { return handle_; }
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// A property value as the tests write and compare it.
using Value = std::variant<std::int64_t, std::u16string, std::uint64_t /* FILETIME */>;

struct Property {
  CEPROPID id;
  Value value;
  bool operator==(const Property&) const = default;
};

inline std::uint64_t Time(std::uint64_t hundredNs) { return hundredNs; }

// Day d at hour h, as a FILETIME count, far from zero so that negative offsets stay positive.
inline std::uint64_t DayTime(int day, int hour = 0) {
  // One hour in 100-ns units: 3600 s × 10^7.
  constexpr std::uint64_t kHour = 36000000000ull;
  // Example: DayTime(2, 3) = base + (2 × 24 + 3) × kHour = base + 1,836,000,000,000.
  return 133000000000000000ull + (static_cast<std::uint64_t>(day) * 24 + hour) * kHour;
}

inline Property Text(CEPROPID id, std::u16string text) { return {id, std::move(text)}; }
inline Property Int(CEPROPID id, std::int64_t value) { return {id, value}; }
inline Property FileTime(CEPROPID id, std::uint64_t value) { return {id, value}; }

// CEPROPVALs pointing into `properties` (kept alive by the caller).
inline std::vector<CEPROPVAL> ToPropVals(std::vector<Property>& properties) {
  std::vector<CEPROPVAL> values(properties.size());
  for (size_t i = 0; i < properties.size(); ++i) {
    CEPROPVAL& out = values[i];
    out.propid = properties[i].id;
    // The low word of the id picks the member. kCount's 32-bit integer type is not listed, so it
    // falls to lVal.
    switch (TypeFromPropID(out.propid)) {
      case CEVT_LPWSTR:
        // Only a pointer into the Property's string is stored, so the Property must outlive the
        // CEPROPVAL.
        out.val.lpwstr = std::get<std::u16string>(properties[i].value).data();
        break;
      case CEVT_FILETIME: {
        const std::uint64_t t = std::get<std::uint64_t>(properties[i].value);
        // The 64-bit count is split into its low and high 32-bit halves; FromPropVal joins them
        // back.
        out.val.filetime = {static_cast<DWORD>(t & 0xFFFFFFFF), static_cast<DWORD>(t >> 32)};
        break;
      }
      case CEVT_BOOL:
        // std::get throws bad_variant_access if the variant holds a different alternative than the
        // id's type asks for, such as text under kCount.
        out.val.boolVal = static_cast<BOOL>(std::get<std::int64_t>(properties[i].value));
        break;
      case CEVT_I2:
        out.val.iVal = static_cast<std::int16_t>(std::get<std::int64_t>(properties[i].value));
        break;
      case CEVT_UI2:
        out.val.uiVal = static_cast<std::uint16_t>(std::get<std::int64_t>(properties[i].value));
        break;
      case CEVT_UI4:
        out.val.ulVal = static_cast<ULONG>(std::get<std::int64_t>(properties[i].value));
        break;
      default:
        out.val.lVal = static_cast<LONG>(std::get<std::int64_t>(properties[i].value));
        break;
    }
  }
  return values;
}

// properties is taken by value so the strings ToPropVals points into live until CeWriteRecordProps
// returns. With oid 0 a new record is made. The answer is the record's oid, or 0 on failure.
inline CEOID Write(HANDLE db, CEOID oid, std::vector<Property> properties) {
  std::vector<CEPROPVAL> values = ToPropVals(properties);
  return CeWriteRecordProps(db, oid, static_cast<WORD>(values.size()), values.data());
}

inline Property FromPropVal(const CEPROPVAL& value) {
  switch (TypeFromPropID(value.propid)) {
    case CEVT_LPWSTR:
      // The text is copied out so the Property stays valid after Read frees the buffer.
      return {value.propid, std::u16string(value.val.lpwstr)};
    case CEVT_FILETIME:
      return {value.propid, std::uint64_t{value.val.filetime.dwHighDateTime} << 32 |
                                value.val.filetime.dwLowDateTime};
    case CEVT_BOOL:
      return {value.propid, std::int64_t{value.val.boolVal}};
    case CEVT_I2:
      return {value.propid, std::int64_t{value.val.iVal}};
    case CEVT_UI2:
      return {value.propid, std::int64_t{value.val.uiVal}};
    case CEVT_UI4:
      return {value.propid, std::int64_t{value.val.ulVal}};
    default:
      return {value.propid, std::int64_t{value.val.lVal}};
  }
}

struct Record {
  CEOID oid = 0;
  std::vector<Property> properties;
  bool operator==(const Record&) const = default;
};

// Reads the current record whole, as the databases of the program do: CEDB_ALLOWREALLOC into a
// buffer the call allocates, freed with LocalFree. oid 0 when the read failed.
inline Record Read(HANDLE db) {
  Record record;
  WORD count = 0;
  LPBYTE buffer = nullptr;
  DWORD size = 0;
  // A null property list asks for every property of the record. count receives how many CEPROPVALs
  // the buffer holds.
  record.oid = CeReadRecordPropsEx(db, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size, nullptr);
  if (record.oid) {
    const auto* values = reinterpret_cast<const CEPROPVAL*>(buffer);
    for (WORD i = 0; i < count; ++i) {
      record.properties.push_back(FromPropVal(values[i]));
    }
  }
  // The buffer is freed on both paths, and the values were already converted into owned
  // Properties.
  LocalFree(buffer);
  return record;
}

// Reads from the cursor on until a read fails.
inline std::vector<Record> ReadOneByOne(HANDLE db) {
  std::vector<Record> records;
  // Each successful read advances the cursor, so the loop stops at the first read that answers oid
  // 0.
  for (Record record = Read(db); record.oid != 0; record = Read(db)) {
    records.push_back(std::move(record));
  }
  return records;
}

// Reads every record in one pass (qel::ReadEveryRecord); `count` receives its answer.
inline std::vector<Record> ReadEvery(HANDLE db, LONG& count) {
  std::vector<Record> records;
  // Values are converted inside the callback, so the records do not depend on memory the reader
  // hands over.
  count = qel::ReadEveryRecord(db, [&](CEOID oid, const CEPROPVAL* values, WORD valueCount) {
    Record& record = records.emplace_back();
    record.oid = oid;
    for (WORD i = 0; i < valueCount; ++i) {
      record.properties.push_back(FromPropVal(values[i]));
    }
  });
  return records;
}

inline CEPROPVAL SeekTime(CEPROPID id, std::uint64_t time) {
  CEPROPVAL value{};
  value.propid = id;
  value.val.filetime = {static_cast<DWORD>(time & 0xFFFFFFFF), static_cast<DWORD>(time >> 32)};
  return value;
}

inline CEPROPVAL SeekInt(CEPROPID id, LONG number) {
  CEPROPVAL value{};
  value.propid = id;
  value.val.lVal = number;
  return value;
}

inline CEPROPVAL SeekText(CEPROPID id, const char16_t* text) {
  CEPROPVAL value{};
  value.propid = id;
  value.val.lpwstr = const_cast<char16_t*>(text);
  return value;
}

// values is taken by value, so the array passed as DWORD_PTR lives through the call. When index is
// given, it receives the found record's position.
inline CEOID SeekValues(HANDLE db, DWORD type, std::vector<CEPROPVAL> values, DWORD* index = nullptr) {
  return CeSeekDatabaseEx(db, type, reinterpret_cast<DWORD_PTR>(values.data()),
                          static_cast<WORD>(values.size()), index);
}

// Writes rows into the store as another program might, bypassing the object store.
inline void WriteRaw(const std::filesystem::path& file, CEOID oid, CEOID db, const std::string& props) {
  sqlite3* raw = nullptr;
  // ASSERT_ macros return from the function on failure, which is why it returns void.
  ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
  // Waits up to 5000 ms while the store holds a lock on the file, instead of failing at once.
  sqlite3_busy_timeout(raw, 5000);
  sqlite3_stmt* insert = nullptr;
  // k0 gets an empty blob, and props is stored byte for byte, so tests can write any layout,
  // including one cut short.
  ASSERT_EQ(sqlite3_prepare_v2(raw, "INSERT INTO records(oid, db, props, k0) VALUES (?1, ?2, ?3, X'')", -1,
                               &insert, nullptr),
            SQLITE_OK);
  sqlite3_bind_int64(insert, 1, oid);
  sqlite3_bind_int64(insert, 2, db);
  // SQLITE_TRANSIENT makes SQLite copy the bytes before bind returns.
  sqlite3_bind_blob(insert, 3, props.data(), static_cast<int>(props.size()), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
  sqlite3_finalize(insert);
  sqlite3_close(raw);
}

// Low byte first: Le16(0x1234) gives the bytes 34 12.
inline std::string Le16(unsigned value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }
// Le32(0x40010003) = Le16(0x0003) + Le16(0x4001), which gives the bytes 03 00 01 40.
inline std::string Le32(unsigned value) { return Le16(value & 0xFFFF) + Le16(value >> 16); }

inline std::filesystem::path StoreFile(const qel::test::TempDataFolder& folder) {
  // The file that WriteRaw opens, inside the test's temporary data folder.
  return folder.Path() / "objectstore.sqlite3";
}

}  // namespace objectstore_test
