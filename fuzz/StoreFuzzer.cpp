// Records written by other processes and damaged store files: the program's three databases,
// filled once by the program itself, are copied into a fresh data folder for every input, then
// damaged or written to as the input says, and read, searched, upgraded, changed and emptied by
// the program's database classes. The store must refuse what it cannot read (ERROR_BADDB and
// friends) and the databases must pass over records they cannot use, never crash, read outside
// a record or loop.
//
// Input: a list of operations, each an operation byte and its arguments (FuzzReader.h):
//   0 table column value  an integer column of sort_orders (1) or databases (2) set, for the
//                         row picked by a byte (32-bit value)
//   1 record bytes        a record's stored properties replaced by the bytes
//   2 record offset byte  one byte of a record's stored properties changed (xor)
//   3 record key bytes    one of a record's sort keys (k0 to k3) replaced by the bytes, or NULL
//   4 database bytes      a new raw record in a database
//   5 picks               a row of sort_orders, databases or records deleted
//   6 database props      a record written through CeWriteRecordProps as another program would:
//                         a count, then per property an id (32-bit), a type, a value
//   7 offset byte         one byte of the store file changed (xor), the file closed
// then, in one byte each, which of the program's operations run afterwards.

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FuzzDevice.h"
#include "FuzzReader.h"
#include "SqliteFiles.h"
#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/JobLean.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/PersonLean.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/WorkTypeLean.h"
#include "QelDevCommon/DocJobDatabase.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "support/ReadJobs.h"
#include "support/TempDataFolder.h"
#include "wince/ObjectStoreConnection.h"

namespace {

using qel::fuzz::FuzzReader;

constexpr const char* kStoreFile = "objectstore.sqlite3";
constexpr ULONGLONG kDay = 864000000000ULL;
// 2024-03-11, local midnight as the program stores the local day.
constexpr ULONGLONG kFirstDay = 133547616000000000ULL;

FILETIME Time(ULONGLONG ticks) { return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}; }

void AddJobs(LPCWSTR name, int count) {
  CJobDatabase jobs(name);
  jobs.OpenDatabase(name, true);
  for (int i = 0; i < count; ++i) {
    CJobLean job(true);
    const ULONGLONG day = kFirstDay + static_cast<ULONGLONG>(i / 3) * kDay;
    job.SetLocalDayAsFileTime(Time(day));
    job.SetStart(Time(day + (8 + i % 3) * 36000000000ULL));
    job.SetEnd(i == count - 1 ? Time(0) : Time(day + (9 + i % 3) * 36000000000ULL));
    job.SetTitle(u"Réunion");
    job.SetComment(u"ligne 1\nligne 2");
    job.SetPersonsText(u"PE3; CE-1-2-3-4");
    job.SetWorkTypeId(CStringLean(u"12"));
    job.SetProjectId(CStringLean(u"CE-5-6-7-8"));
    job.SetCategory(u"CAT1 Bureau");
    jobs.AddJob(&job, true);
  }
  // One record of the older format: the first 19 properties only.
  CJobLean old(true);
  old.SetLocalDayAsFileTime(Time(kFirstDay));
  old.SetStart(Time(kFirstDay + 7 * 36000000000ULL));
  WORD total = 0;
  qel::RecordValues values = CJobDatabase::AllocPropValArray(total);
  CJobDatabase::FillPropValArray(values, old, CJobDatabase::kVersion0PropertyCount);
  CeWriteRecordProps(jobs.GetHandle(), 0, CJobDatabase::kVersion0PropertyCount, values.Data());
}

void AddReferenceData() {
  CQelTypeDatabase types(u"QelDevTypes");
  types.OpenDatabase(u"QelDevTypes", true);
  CWorkTypeLean workType(true);
  workType.SetName(CStringLean(u"Réunion"));
  types.AddQelType(&workType, true);
  CPersonLean person(true);
  person.SetName(CStringLean(u"Anne"));
  person.SetSecondText(CStringLean(u"Martin"));
  types.AddQelType(&person, true);
  CHourlyRateLean rate(true);
  rate.SetName(CStringLean(u"Standard"));
  rate.SetRate(45.5);
  rate.SetUnit(CStringLean(u"EUR/h"));
  for (int i = 0; i < 2; ++i) {
    auto* exception = new CHourlyRateExceptionLean(true);
    exception->SetRate(60.25 + i);
    exception->SetWeekdayFrom(5);
    exception->SetWeekdayTo(6);
    exception->SetFlagCondition(i, 1);
    exception->SetOwner(&rate);
    rate.GetExceptions()->AddType(exception);
  }
  types.AddQelType(&rate, true);
  CProjectLean parent(true);
  parent.SetName(CStringLean(u"Client"));
  parent.SetHourlyRateId(rate.GetId());
  types.AddQelType(&parent, true);
  CProjectLean child(true);
  child.SetName(CStringLean(u"Chantier"));
  child.SetParentId(parent.GetId());
  types.AddQelType(&child, true);
}

// The store the program makes: its three databases with a few records each, every page in the
// main file.
const std::string& TemplateStore() {
  static const std::string bytes = [] {
    qel::test::TempDataFolder folder;
    AddJobs(u"QelDevJobs", 7);
    AddJobs(u"QelDevFavJobs", 2);
    AddReferenceData();
    return qel::fuzz::CheckpointedBytes(folder.Path() / kStoreFile);
  }();
  return bytes;
}

// Direct access to the store file, as a damaging program has it.
class StoreFile {
 public:
  explicit StoreFile(const std::filesystem::path& file) : file_(file) {}
  ~StoreFile() { Close(); }

  void Exec(const std::string& sql, const std::vector<std::string>& blobs = {}, std::int64_t number = 0) {
    if (!Open()) return;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return;
    for (size_t i = 0; i < blobs.size(); ++i) {
      sqlite3_bind_blob(statement, static_cast<int>(i + 1), blobs[i].data(), static_cast<int>(blobs[i].size()),
                        SQLITE_TRANSIENT);
    }
    sqlite3_bind_int64(statement, static_cast<int>(blobs.size() + 1), number);
    while (sqlite3_step(statement) == SQLITE_ROW) {
    }
    sqlite3_finalize(statement);
  }

  std::string Blob(const std::string& sql) {
    std::string blob;
    if (!Open()) return blob;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_blob(statement, 0)) {
      blob.assign(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                  static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
    }
    sqlite3_finalize(statement);
    return blob;
  }

  void Close() {
    if (db_) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }

 private:
  bool Open() {
    if (!db_ && sqlite3_open(file_.c_str(), &db_) != SQLITE_OK) {
      Close();
    }
    return db_ != nullptr;
  }

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
};

// "the n-th record" and so on, for the SQL of one operation.
std::string Row(const char* table, uint8_t pick) {
  return std::string("(SELECT rowid FROM ") + table + " ORDER BY rowid LIMIT 1 OFFSET " + std::to_string(pick % 16) + ")";
}

void WriteAsAnotherProgram(FuzzReader& input) {
  static constexpr LPCWSTR kNames[] = {u"QelDevJobs", u"QelDevFavJobs", u"QelDevTypes"};
  std::u16string name = kNames[input.Byte() % 3];
  CEOID oid = 0;
  HANDLE db = CeOpenDatabaseEx2(nullptr, &oid, name.data(), nullptr, CEDB_AUTOINCREMENT, nullptr);
  const int count = input.Byte() % 24;
  std::vector<CEPROPVAL> values(static_cast<size_t>(count));
  std::vector<std::u16string> texts(values.size());
  std::vector<std::string> blobs(values.size());
  static constexpr WORD kTypes[] = {CEVT_I2, CEVT_I4, CEVT_R8, CEVT_BOOL, CEVT_UI2, CEVT_UI4, CEVT_LPWSTR,
                                    CEVT_FILETIME, CEVT_BLOB};
  for (size_t i = 0; i < values.size(); ++i) {
    CEPROPVAL& value = values[i];
    // The program's own property numbers, or any.
    const uint32_t number = input.Byte() < 200 ? 0x4000u + input.Byte() % 48 : input.Number32() >> 16;
    const WORD type = kTypes[input.Byte() % std::size(kTypes)];
    value.propid = (number << 16) | type;
    value.wFlags = input.Byte() < 16 ? CEDB_PROPDELETE : 0;
    switch (type) {
      case CEVT_LPWSTR:
        texts[i] = input.Units();
        value.val.lpwstr = input.Byte() < 8 ? nullptr : texts[i].data();
        break;
      case CEVT_BLOB:
        blobs[i] = input.Bytes();
        value.val.blob = {static_cast<DWORD>(blobs[i].size()), reinterpret_cast<LPBYTE>(blobs[i].data())};
        break;
      default: {
        const uint64_t bits = input.Number64();
        std::memcpy(&value.val, &bits, sizeof(bits));
        break;
      }
    }
  }
  const CEOID target = input.Byte() < 128 ? 0 : CeSeekDatabase(db, CEDB_SEEK_BEGINNING, input.Byte() % 8, nullptr);
  CeWriteRecordProps(db, target, static_cast<WORD>(count), values.data());
  CloseHandle(db);
}

void Damage(FuzzReader& input, const std::filesystem::path& file) {
  StoreFile store(file);
  for (int operations = 0; operations < 16 && !input.Empty(); ++operations) {
    const uint8_t operation = input.Byte();
    if (operation == 0xFF) {
      break;  // the program's part follows
    }
    switch (operation % 8) {
      case 0: {
        static constexpr const char* kSortColumns[] = {"version", "key_flags", "prop_count", "prop1", "flags1",
                                                       "prop2", "flags2", "prop3", "flags3", "position"};
        static constexpr const char* kDatabaseColumns[] = {"type", "db_flags", "sort_count", "record_count",
                                                           "size", "oid"};
        const bool sortOrders = input.Byte() % 2 == 0;
        const uint8_t column = input.Byte();
        const uint8_t pick = input.Byte();
        const auto value = static_cast<std::int32_t>(input.Number32());
        const std::string table = sortOrders ? "sort_orders" : "databases";
        const std::string name = sortOrders ? kSortColumns[column % std::size(kSortColumns)]
                                            : kDatabaseColumns[column % std::size(kDatabaseColumns)];
        store.Exec("UPDATE " + table + " SET " + name + " = ?1 WHERE rowid = " + Row(table.c_str(), pick), {},
                   value);
        break;
      }
      case 1: {
        const uint8_t pick = input.Byte();
        store.Exec("UPDATE records SET props = ?1 WHERE rowid = " + Row("records", pick), {input.Bytes()});
        break;
      }
      case 2: {
        const uint8_t pick = input.Byte();
        const uint32_t offset = input.Number32();
        const uint8_t change = input.Byte();
        std::string props = store.Blob("SELECT props FROM records WHERE rowid = " + Row("records", pick));
        if (!props.empty()) {
          props[offset % props.size()] = static_cast<char>(props[offset % props.size()] ^ change);
          store.Exec("UPDATE records SET props = ?1 WHERE rowid = " + Row("records", pick), {props});
        }
        break;
      }
      case 3: {
        const uint8_t pick = input.Byte();
        const std::string key = "k" + std::to_string(input.Byte() % 4);
        const std::string bytes = input.Bytes();
        store.Exec("UPDATE records SET " + key + " = " + (bytes.empty() ? "NULL" : "?1") +
                       " WHERE rowid = " + Row("records", pick),
                   bytes.empty() ? std::vector<std::string>{} : std::vector<std::string>{bytes});
        break;
      }
      case 4: {
        const uint8_t pick = input.Byte();
        store.Exec("INSERT INTO records(oid, db, props, k0) SELECT (SELECT max(oid) + 1 FROM records), oid, ?1, ?2 "
                   "FROM databases WHERE rowid = " + Row("databases", pick),
                   {input.Bytes(), input.Bytes()});
        break;
      }
      case 5: {
        static constexpr const char* kTables[] = {"sort_orders", "databases", "records"};
        const char* table = kTables[input.Byte() % 3];
        store.Exec(std::string("DELETE FROM ") + table + " WHERE rowid = " + Row(table, input.Byte()));
        break;
      }
      case 6:
        store.Close();
        WriteAsAnotherProgram(input);
        break;
      default: {
        store.Close();
        const uint32_t offset = input.Number32();
        qel::fuzz::ChangeFileByte(file, offset, input.Byte());
        break;
      }
    }
  }
}

void UseActivities(LPCWSTR name, FuzzReader& input) {
  CDocJobDatabase jobs(name);
  jobs.OpenDatabase(name, input.Byte() % 2 == 0);
  jobs.GetRecordCount();
  CJobListLean all(false, 100);
  jobs.Read(&all, true);
  CJobListLean day(false, 100);
  const FILETIME shown = all.GetCount() > 0 ? all.GetAt(0)->GetLocalDay()
                                            : Time(kFirstDay + (input.Byte() % 4) * kDay);
  jobs.ReadDay(shown, &day, true);
  FILETIME found{};
  jobs.FindFirstJobByPreviousLocalDay(shown, found, true);
  jobs.FindFirstJobByNextLocalDay(shown, found, true);
  if (day.GetCount() > 0) {
    CJobLean* job = day.GetAt(input.Byte() % day.GetCount());
    std::unique_ptr<CJobLean> stored;
    jobs.FindJob(job, stored, true);
    job->SetTitle(u"Modifiée");
    jobs.ModifyJob(job, true);
    if (input.Byte() % 2 == 0) {
      jobs.DeleteJob(job, true);
    }
  }
  CJobLean added(true);
  added.SetLocalDayAsFileTime(shown);
  added.SetStart(shown);
  jobs.AddJob(&added, true);
  jobs.UpgradeRecords();
  if (input.Byte() % 4 == 0) {
    jobs.DeleteAllRecords(true);
  }
  qel::test::DeleteListedJobs(day);
  qel::test::DeleteListedJobs(all);
}

void UseReferenceData(FuzzReader& input) {
  CQelTypeDatabase types(u"QelDevTypes");
  types.OpenDatabase(u"QelDevTypes", input.Byte() % 2 == 0);
  CQelTypeListLean items(true, 100);
  types.Read(&items, true);
  for (int i = 0; i < items.GetCount(); ++i) {
    CQelTypeLean* item = items.GetAt(i);
    CStringLean text;
    item->GetDisplayName(text);
    item->GetLongName(text, CStringLean(u"."), &items);
    item->FindRoot(&items, true);
    item->IsVisible(&items);
    if (auto* rate = dynamic_cast<CHourlyRateLean*>(item)) {
      rate->GetRate();
      rate->GetUnit();
      CQelTypeListLean* exceptions = rate->GetExceptions();
      for (int e = 0; e < exceptions->GetCount(); ++e) {
        auto* exception = static_cast<CHourlyRateExceptionLean*>(exceptions->GetAt(e));
        exception->GetRate();
        exception->GetTimeFrom();
        exception->GetFlagCondition(0);
      }
      rate->BuildExtraText(text);
    }
  }
  if (items.GetCount() > 0) {
    CQelTypeLean* item = items.GetAt(input.Byte() % items.GetCount());
    std::unique_ptr<CQelTypeLean> stored;
    types.FindQelType(item, stored, true);
    item->SetName(CStringLean(u"Modifié"));
    types.ModifyQelType(item, true);
    if (input.Byte() % 2 == 0) {
      types.DeleteQelType(item, true);
    }
  }
  CPersonLean person(true);
  types.AddQelType(&person, true);
  if (input.Byte() % 4 == 0) {
    types.DeleteAllRecords(true);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qel::SetObjectStoreLogSink([](const std::string&) {});
  TemplateStore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReader input(data, size);
  qel::fuzz::InputDevice device;
  const std::filesystem::path file = device.Path() / kStoreFile;
  qel::fuzz::WriteFileBytes(file, TemplateStore());
  Damage(input, file);
  UseActivities(u"QelDevJobs", input);
  UseActivities(u"QelDevFavJobs", input);
  UseReferenceData(input);
  CJobDatabase::UpgradeDatabases();
  return 0;
}
