#pragma once
// The reference data of kinds 1 to 5 (activity types, projects, persons, collaboration types,
// hourly rates) in the property database "QelDevTypes", one record per item, in creation order.
// Hourly-rate exceptions travel inside their rate's extra text and have no records of their own.
//
// The synchronisation side shares the database and its record format, under the database's
// named mutex. A record that another program wrote with missing or mistyped properties, or of a
// kind without a class, is passed over, never read beyond its values.
//
// Failures show only in the results (-1, CEOID 0, false) and in the log.

#include <functional>
#include <memory>

#include "QelDevCommon/DatabaseAid.h"
#include "QelDevCommon/RecordValues.h"

class CQelTypeLean;
class CQelTypeListLean;

class CQelTypeDatabase : public CDatabaseAid {
 public:
  // The reference-data record: 15 properties, always written in this order.
  enum PropertyId : CEPROPID {
    kPropKind = 0x40200003,  // 1 to 5
    kPropId = 0x4021001F,
    kPropSpareNumber = 0x40220003,   // default 32
    kPropLastModified = 0x40230040,  // UTC
    kPropCreated = 0x40240040,       // UTC; the sort order
    kPropSpareNumber2 = 0x40250003,  // default 0
    kPropName = 0x4026001F,
    kPropSecondText = 0x4027001F,
    kPropComment = 0x4028001F,
    kPropFlags = 0x4029001F,      // flag string, 19 characters
    kPropExtraText = 0x402A001F,  // a project's parent id; an hourly rate's exceptions
    kPropThirdText = 0x402B001F,
    kPropFirstNumber = 0x402C0003,
    kPropSecondNumber = 0x402D0003,
    kPropExtraTime = 0x402E0040,
  };
  static constexpr int kPropertyCount = 15;
  static const CEPROPID kLayout[kPropertyCount];

  // Keeps the name, creates the database's named mutex and sets the sort order: the creation
  // time, ascending.
  explicit CQelTypeDatabase(LPCWSTR name);
  // Closes the mutex, then the database.
  ~CQelTypeDatabase() override;

  // Takes the database's mutex, waiting at most 10 seconds: true when held (release it with
  // Unlock), false when the wait ran out.
  bool Lock();
  void Unlock();

  // 15 values carrying the ids of the record, in order; count = 15.
  static qel::RecordValues AllocPropValArray(WORD& count);
  // Fills the first `count` values (-1: all of them) from the item, each by its property id.
  static void FillPropValArray(qel::RecordValues& values, const CQelTypeLean& item, int count);

  // Every record made into an item and handed to the list (between begin and end update
  // notifications; the list is not emptied first), or only counted without a list. The number
  // of items, or -1 as ReadItems says.
  int Read(CQelTypeListLean* list, bool lock);
  // Every record made into an item and handed to `take`, in stored order, all read in one pass
  // (the settings object hands each item to the list of its kind). The number of items, or -1
  // when the database is not open, cannot be locked or cannot be read to its end
  // (GetLastErrorCode tells why): the items handed over before then are only part of the store.
  using ItemTaker = std::function<void(std::unique_ptr<CQelTypeLean> item)>;
  int ReadItems(const ItemTaker& take, bool lock);
  // Moves to the first record of the creation time (firstEqual) or to the next record of an
  // equal time: its CEOID, or 0.
  CEOID SeekCreationTime(const FILETIME& time, bool firstEqual, bool lock);
  // The CEOID of the item's record (same id), 0 when not found; found, `stored` receives the
  // item read (the caller's), otherwise it is reset.
  CEOID FindQelType(const CQelTypeLean* item, std::unique_ptr<CQelTypeLean>& stored, bool lock);
  CEOID FindQelTypeOid(const CQelTypeLean* item, bool lock);
  bool DeleteQelType(const CQelTypeLean* item, bool lock);
  // Writes the item as a new record: its CEOID, or 0.
  CEOID AddQelType(const CQelTypeLean* item, bool lock);
  // Rewrites the record with the item's values.
  bool ModifyQelType(CEOID oid, const CQelTypeLean* item, bool lock);
  // Rewrites the item's record; when the stored record carries neither synchronisation flag,
  // the item is first marked "changed during sync" (which stamps it).
  bool ModifyQelType(CQelTypeLean* item, bool lock);
  // Deletes every record; nothing when the database is not open.
  void DeleteAllRecords(bool lock);

  HANDLE GetMutex() const { return mutex_; }

 private:
  CEOID WriteQelType(CEOID oid, const CQelTypeLean& item);
  // The record read, made into an item; null for a record of another shape or kind. Its empty
  // texts share `empty`.
  std::unique_ptr<CQelTypeLean> MakeQelType(const CEPROPVAL* values, WORD count, const CStringLean& empty);
  bool FindAndModifyQelType(CQelTypeLean* item, bool lock);

  HANDLE mutex_ = nullptr;
};
