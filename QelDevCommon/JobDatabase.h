#pragma once
// Activity records (CJobLean) in a property database, one record per activity: "QelDevJobs" for
// the activities and "QelDevFavJobs" for the favourites, in one record format. Reads the whole
// database, one local day, the nearest earlier or later day that has records, or the record of
// one activity; adds, rewrites and deletes records; upgrades records of the older format.
//
// The synchronisation side reads and writes the same databases, so the record format below is
// an interface towards it, and every record operation asked to lock holds the database's named
// mutex (named after the database) for its whole run. A record of the older format (19
// properties) reads as its conversion would. A record that another program wrote with missing
// or mistyped properties is passed over, never read beyond its values.
//
// Failures show only in the results (-1, CEOID 0, false, a count of 0) and in the log.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "QelDevCommon/DatabaseAid.h"
#include "QelDevCommon/RecordOidHints.h"
#include "QelDevCommon/RecordReader.h"
#include "QelDevCommon/RecordValues.h"

class CJobLean;
class CJobListLean;

class CJobDatabase : public CDatabaseAid {
 public:
  // The activity record: 22 properties, always written in this order (the property number in
  // the high word, the value type in the low word).
  enum PropertyId : CEPROPID {
    kPropId = 0x4000001F,            // id
    kPropSpareNumber = 0x40010003,   // spare number (default 23)
    kPropLastModified = 0x40020040,  // last modified, UTC
    kPropTitle = 0x4003001F,
    kPropComment = 0x4004001F,
    kPropOldWorkType = 0x40050003,  // numeric references of the older format: -2
    kPropOldProject = 0x40060003,
    kPropOldCollaborationType = 0x40070003,
    kPropStart = 0x40080040,    // UTC
    kPropEnd = 0x40090040,      // UTC; 0 while running
    kPropPersons = 0x400A001F,  // person ids joined by "; "
    kPropFlags = 0x400B001F,    // flag string, 19 characters
    kPropFlag1 = 0x400C000B,
    kPropFlag2 = 0x400D000B,
    kPropUnused = 0x400E000B,  // always FALSE
    kPropFlag3 = 0x400F000B,
    kPropSpareNumber2 = 0x40100003,  // default -1
    kPropCategory = 0x4011001F,      // favourite category: id, space, name
    kPropLocalDay = 0x40120040,      // local midnight, not UTC
    kPropWorkType = 0x4013001F,      // reference ids, raw
    kPropProject = 0x4014001F,
    kPropCollaborationType = 0x4015001F,
  };
  static constexpr int kPropertyCount = 22;
  // Records of the older format end after the local day.
  static constexpr int kVersion0PropertyCount = 19;
  static constexpr CEPROPID kLayout[kPropertyCount] = {
      kPropId,           kPropSpareNumber,
      kPropLastModified, kPropTitle,
      kPropComment,      kPropOldWorkType,
      kPropOldProject,   kPropOldCollaborationType,
      kPropStart,        kPropEnd,
      kPropPersons,      kPropFlags,
      kPropFlag1,        kPropFlag2,
      kPropUnused,       kPropFlag3,
      kPropSpareNumber2, kPropCategory,
      kPropLocalDay,     kPropWorkType,
      kPropProject,      kPropCollaborationType,
  };
  // Written into the numeric references of the older format.
  static constexpr LONG kNoOldReference = -2;
  // DatabaseVersion once the records are in the current format.
  static constexpr DWORD kCurrentDatabaseVersion = 74;
  // The longest title and the longest comment, in UTF-16 units, that a record always takes: a
  // text may hold at most CEDB_MAXPROPDATASIZE bytes, and the two together with the rest of the
  // record must stay below CEDB_MAXRECORDSIZE.
  static constexpr int kMaxTextLength = 32000;

  // Keeps the name, creates the database's named mutex and sets the sort orders: local day, then
  // start, both ascending (the one the database is opened in), and the id (qel::JobIdOrder).
  explicit CJobDatabase(LPCWSTR name);
  // Closes the mutex, then the database.
  ~CJobDatabase() override;

  // The record made for each stored record (a plain CJobLean here).
  virtual std::unique_ptr<CJobLean> CreateJob(bool makeNew);
  // The same record made to take a stored record's values: without an id or a reading of the
  // clock that the values would replace.
  virtual std::unique_ptr<CJobLean> CreateJobForStoredValues();

  // Takes the database's mutex, waiting at most 10 seconds: true when held (release it with
  // Unlock), false when the wait ran out.
  bool Lock();
  void Unlock();

  // 22 values carrying the ids of the record, in order; count = 22.
  static qel::RecordValues AllocPropValArray(WORD& count);
  // Fills the first `count` values (-1: all of them) from the job, each by its property id.
  static void FillPropValArray(qel::RecordValues& values, const CJobLean& job, int count);
  // Reads a stored record into the job, by position, through its setters without stamps or
  // notifications (CJobLean::BeginLoad); the job ends modified, with the stored last-modified
  // time. False, the job untouched, when the record does not hold the 22 properties of the
  // format in order.
  static bool FillJobBase(CJobLean& job, const CEPROPVAL* values, WORD count);
  // The same for a record of the older format (19 properties): the numeric references give the
  // job's reference ids (-2 leaves one as it is, -1 makes it empty, a number its decimal text).
  static bool FillJobBaseVersion0(CJobLean& job, const CEPROPVAL* values, WORD count);

  // Every record (with a list: made and added to it, between begin and end update
  // notifications; the list is not emptied first). The number of records, or -1 when the
  // database is not open or cannot be locked.
  int Read(CJobListLean* list, bool lock);
  // Moves to the first record of the local day (firstEqual) or to the next record of an equal
  // day: its CEOID, or 0.
  CEOID SeekLocalDay(const FILETIME& day, bool firstEqual, bool lock);
  // The CEOID of the job's record, 0 when not found: the first record from the job's local day on
  // that carries its id. A record of the id read or written before through this object is looked
  // at first, and taken when it lies on the job's local day. Found, `stored` receives the record
  // read (the caller's); not found on the job's day, `stored` stays as it was; otherwise it is
  // reset.
  CEOID FindJob(const CJobLean* job, std::unique_ptr<CJobLean>& stored, bool lock);
  CEOID FindJobOid(const CJobLean* job, bool lock);
  // The CEOID of a record carrying the id, looked for on every day of the database (another
  // process may have moved the activity to another day) in the order on the id; 0 when there is
  // none or the database cannot be read, which GetLastError then tells (ERROR_NO_MORE_ITEMS:
  // none). A database without that order is read whole.
  CEOID FindIdAnywhere(const CStringLean& id, bool lock);
  bool DeleteRecord(CEOID oid, bool lock);
  bool DeleteJob(const CJobLean* job, bool lock);
  // Writes the job as a new record: its CEOID, or 0.
  CEOID AddJob(const CJobLean* job, bool lock);
  // Rewrites the record with the job's values.
  bool ModifyJob(CEOID oid, const CJobLean* job, bool lock);
  // Rewrites the job's record; when the stored record carries neither synchronisation flag, the
  // job is first marked "changed during sync" (silently).
  bool ModifyJob(CJobLean* job, bool lock);
  // Adds the records of the local day to the list and sorts it by time: the number added, or -1
  // when the day could not be read to its end (the database not open, its lock not taken, a
  // failed read), GetLastErrorCode telling why; the list may then hold part of the day.
  int ReadDay(const FILETIME& day, CJobListLean* list, bool lock);
  // The CEOID of the first record of the nearest earlier (later) local day that has records, 0
  // when there is none; `foundDay` receives that day (it is left alone when there is none).
  CEOID FindFirstJobByPreviousLocalDay(const FILETIME& day, FILETIME& foundDay, bool lock);
  CEOID FindFirstJobByNextLocalDay(const FILETIME& day, FILETIME& foundDay, bool lock);
  // Deletes every record; nothing when the database is not open.
  void DeleteAllRecords(bool lock);

  // How far a conversion has come: `done` of the `total` records of the databases it converts
  // were looked at. Told now and then while it runs, and once at its end (done == total).
  using UpgradeProgress = std::function<void(std::int64_t done, std::int64_t total)>;
  // Told the number of records looked at so far.
  using RecordsLooked = std::function<void(std::int64_t looked)>;

  // Converts the records of the older format of both activity databases, once: while the
  // registry's DatabaseVersion is 0 or missing, every database that exists is converted, and
  // the version becomes 74 once each was converted to its end. A record that cannot be read in
  // either format is logged and left alone; it does not keep the version unset. Conversions are
  // written a group at a time: an interrupted conversion leaves each record converted or as it
  // was, and the next start goes on with it. A database that lacks the sort order on the id gets
  // it in the same pass (UpgradeRecords); when there is nothing to convert, AddIdSortOrders
  // gives it.
  static void UpgradeDatabases(const UpgradeProgress& progress = {});
  // Gives each activity database that exists and lacks it the sort order on the id, keying every
  // record (at the first start of this version on an older store; later starts only look at the
  // sort orders). Progress as UpgradeDatabases tells it, but never its end. False, logged, when a
  // database could not be given it: FindIdAnywhere reads that one whole, and the next start tries
  // again.
  static bool AddIdSortOrders(const UpgradeProgress& progress = {});
  // Adds the three reference texts to every record of the older format of this (open)
  // database. True when every record was looked at and every conversion written. A database
  // without the sort order on the id gets it too, every record written once with its reference
  // texts and its key, a group at a time, and the order added at the end (a kill or failure
  // leaves the database without it, some records converted). The conversion itself is
  // qel::JobRecordUpgrade's.
  bool UpgradeRecords(const RecordsLooked& looked = {});

  HANDLE GetMutex() const { return mutex_; }

  // Logs a record that holds neither format, passed over by `method` (a reading or the
  // conversion of the older format's records).
  static void LogSkipped(const char* method, CEOID oid, WORD count);

 private:

  // The job's record as a new record (oid 0) or over an existing one.
  CEOID WriteJob(CEOID oid, const CJobLean& job);
  // The first record carrying the id, found in the order on the id through `byId`.
  static CEOID SeekId(HANDLE byId, const CStringLean& id);
  // ModifyJob(job, lock) without its trace.
  bool FindAndModifyJob(CJobLean* job, bool lock);
  // The record read, made into a job; null when it has the shape of neither format.
  std::unique_ptr<CJobLean> MakeJob(const CEPROPVAL* values, WORD count);
  // MakeJob, the record's CEOID remembered for its id.
  std::unique_ptr<CJobLean> MakeKnownJob(CEOID oid, const CEPROPVAL* values, WORD count);
  // The record last seen with the job's id, when it is still there, with that id, on the job's
  // local day: its CEOID (`stored` receives it), else 0. The cursor moves.
  CEOID FindRememberedJob(const CJobLean& job, std::unique_ptr<CJobLean>& stored);
  // Exactly the 19 properties of the older format.
  static bool IsOlderFormat(const CEPROPVAL* values, WORD count);

  // The value seek of that type on the local day: the CEOID of the record it lands on (the first
  // of its day), `foundDay` receiving that record's local day; 0, `foundDay` untouched, when none.
  CEOID SeekDay(DWORD seekType, const FILETIME& day, FILETIME& foundDay);

  HANDLE mutex_ = nullptr;
  // The room of the records that ReadDay and FindJob read whole (one reader at a time), kept from
  // one call to the next.
  qel::RecordReader::Buffer recordBuffer_;
  qel::RecordOidHints knownOids_;
};
