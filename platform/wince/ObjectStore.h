#pragma once
// The device's property databases ("the object store"): databases found by type, created with up
// to four sort orders, opened with a cursor per handle, records of typed properties read, written
// and deleted. All of them live in one SQLite file, objectstore.sqlite3, in the data folder, shared
// by every process of the user (WAL, synchronous=FULL: a write that returned is on disk).
//
// Failures answer 0, FALSE or INVALID_HANDLE_VALUE and leave the reason for GetLastError:
//   ERROR_INVALID_PARAMETER   a bad argument, an unknown record, a missing non-null sort property
//   ERROR_INVALID_HANDLE      a handle that is not an open database (or enumeration) of this process
//   ERROR_FILE_NOT_FOUND      CeOpenDatabaseEx2: no database of that name or CEOID
//   ERROR_DUP_NAME            CeCreateDatabaseEx2: a database of that name (ignoring case) exists
//   ERROR_ALREADY_EXISTS      a write would give a unique sort order a second record of one key
//   ERROR_SHARING_VIOLATION   CeSetDatabaseInfoEx2: a sort order changed or taken away
//   ERROR_NO_MORE_ITEMS       enumeration done; a read at the end; a seek that finds no record
//   ERROR_INSUFFICIENT_BUFFER a read into a buffer too small without CEDB_ALLOWREALLOC
//   ERROR_INVALID_DATA        a write to a record whose stored properties are damaged
//   ERROR_BADDB               the store file is not a valid object store, or is damaged; it is
//                             never overwritten (a line on stderr, or the qel log sink, says why)
//   ERROR_CANTOPEN            the store file cannot be opened at all
//   ERROR_DISK_FULL, ERROR_READ_FAULT, ERROR_WRITE_FAULT, ERROR_ACCESS_DENIED, ERROR_TIMEOUT
//                             the file system failed, or another process held the store too long

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "wince/KernelObject.h"
#include "wince/LocalMemory.h"
#include "wince/WinCETypes.h"

// Wide enough for a pointer: value seeks pass a CEPROPVAL array through dwValue.
using DWORD_PTR = std::uintptr_t;
using LPWORD = WORD*;
using PCEOID = CEOID*;

#ifndef ERROR_DUP_NAME
#define ERROR_DUP_NAME 52L
#endif

// ---- Property ids: the property number in the high word, the value type in the low word.
#define TypeFromPropID(propid) (static_cast<WORD>((propid) & 0xFFFFu))

#define CEVT_I2 2
#define CEVT_I4 3
#define CEVT_R8 5
#define CEVT_BOOL 11
#define CEVT_UI2 18
#define CEVT_UI4 19
#define CEVT_LPWSTR 31
#define CEVT_FILETIME 64
#define CEVT_BLOB 65

struct CEBLOB {
  DWORD dwCount;
  LPBYTE lpb;
};

union CEVALUNION {
  std::int16_t iVal;
  std::uint16_t uiVal;
  LONG lVal;
  ULONG ulVal;
  FILETIME filetime;
  LPWSTR lpwstr;
  CEBLOB blob;
  BOOL boolVal;
  double dblVal;
};

// Flags of CEPROPVAL::wFlags.
#define CEDB_PROPNOTFOUND 0x0100  // read: the record has no property of this id
#define CEDB_PROPDELETE 0x0200    // write: remove the property of this id from the record

struct CEPROPVAL {
  CEPROPID propid;
  WORD wLenData;  // not used
  WORD wFlags;
  CEVALUNION val;
};
using PCEPROPVAL = CEPROPVAL*;

// ---- Limits.
#define CEDB_MAXDBASENAMELEN 32  // characters, terminator included
#define CEDB_MAXSORTORDER 4
#define CEDB_MAXSORTPROP 3
#define CEDB_MAXDATABLOCKSIZE 4092
#define CEDB_MAXPROPDATASIZE (CEDB_MAXDATABLOCKSIZE * 16)  // bytes of one string or blob
#define CEDB_MAXRECORDSIZE (128 * 1024)                    // bytes of one stored record

// ---- Sort orders.
#define CEDB_SORT_DESCENDING 0x00000001
#define CEDB_SORT_CASEINSENSITIVE 0x00000002
#define CEDB_SORT_UNKNOWNFIRST 0x00000004  // records without the property come first
#define CEDB_SORT_GENERICORDER 0x00000008
#define CEDB_SORT_IGNORENONSPACE 0x00000010
#define CEDB_SORT_IGNORESYMBOLS 0x00000020
#define CEDB_SORT_IGNOREKANATYPE 0x00000040
#define CEDB_SORT_IGNOREWIDTH 0x00000080
#define CEDB_SORT_STRINGSORT 0x00000100
#define CEDB_SORT_UNIQUE 0x00000200   // no two records of one key
#define CEDB_SORT_NONNULL 0x00000400  // every record must have the property

#define SORTORDERSPECEX_VERSION 1

struct SORTORDERSPEC {
  CEPROPID propid;
  DWORD dwFlags;
};

struct SORTORDERSPECEX {
  WORD wVersion;  // SORTORDERSPECEX_VERSION
  WORD wNumProps;  // 1 to CEDB_MAXSORTPROP
  WORD wKeyFlags;  // CEDB_SORT_UNIQUE may stand here
  WORD wReserved;
  CEPROPID rgPropID[CEDB_MAXSORTPROP];
  DWORD rgdwFlags[CEDB_MAXSORTPROP];
};

// ---- Database information.
#define CEDB_VALIDNAME 0x0001
#define CEDB_VALIDTYPE 0x0002
#define CEDB_VALIDSORTSPEC 0x0004
#define CEDB_VALIDMODTIME 0x0008
#define CEDB_VALIDDBFLAGS 0x0010
#define CEDB_VALIDCREATE (CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDSORTSPEC | CEDB_VALIDDBFLAGS)

// Database flags (the high word of dwFlags, kept and reported, with no effect here).
#define CEDB_NOCOMPRESS 0x00010000

#define CEDBASEINFOEX_VERSION 1

struct CEDBASEINFOEX {
  WORD wVersion;  // CEDBASEINFOEX_VERSION
  WORD wNumSortOrder;
  DWORD dwFlags;  // CEDB_VALID* flags, plus the database flags with CEDB_VALIDDBFLAGS
  WCHAR szDbaseName[CEDB_MAXDBASENAMELEN];
  DWORD dwDbaseType;
  DWORD dwNumRecords;
  DWORD dwSize;  // bytes of stored records
  FILETIME ftLastModified;  // UTC, last write or delete
  SORTORDERSPECEX rgSortSpecs[CEDB_MAXSORTORDER];
};
using PCEDBASEINFOEX = CEDBASEINFOEX*;

#define OBJTYPE_INVALID 0
#define OBJTYPE_FILE 1
#define OBJTYPE_DIRECTORY 2
#define OBJTYPE_DATABASE 3
#define OBJTYPE_RECORD 4

#define CEOIDINFOEX_VERSION 1

struct CERECORDINFO {
  CEOID oidParent;  // the database of the record
};

struct CEOIDINFOEX {
  WORD wVersion;  // CEOIDINFOEX_VERSION
  WORD wObjType;  // OBJTYPE_DATABASE or OBJTYPE_RECORD
  union {
    CEDBASEINFOEX infDatabase;
    CERECORDINFO infRecord;
  };
};
using PCEOIDINFOEX = CEOIDINFOEX*;

// ---- Volumes: the all-zero CEGUID (or a null pointer) designates the object store, the only
// volume there is.
struct CEGUID {
  DWORD Data1;
  DWORD Data2;
  DWORD Data3;
  DWORD Data4;
};
using PCEGUID = CEGUID*;

#define CREATE_SYSTEMGUID(pguid) (*(pguid) = CEGUID{0, 0, 0, 0})
#define CREATE_INVALIDGUID(pguid) (*(pguid) = CEGUID{~0u, ~0u, ~0u, ~0u})
#define CHECK_SYSTEMGUID(pguid) \
  (!((pguid)->Data1 | (pguid)->Data2 | (pguid)->Data3 | (pguid)->Data4))
#define CHECK_INVALIDGUID(pguid) \
  (((pguid)->Data1 & (pguid)->Data2 & (pguid)->Data3 & (pguid)->Data4) == ~0u)

// Changes a database: its name (CEDB_VALIDNAME; ERROR_DUP_NAME when another database has it,
// ignoring case), its type (CEDB_VALIDTYPE), its flags (CEDB_VALIDDBFLAGS), its sort orders
// (CEDB_VALIDSORTSPEC). Sort orders may only be added after those the database has, up to
// CEDB_MAXSORTORDER: every record is keyed in the added ones before the call returns, in one
// durable transaction (a failure leaves the database as it was), and every later write keys its
// record in them, whichever handle it goes through. Open handles keep reading in their order.
// Changing or taking away a sort order, or giving sort orders to a database created without
// any, fails with ERROR_SHARING_VIOLATION: handles of other processes may read in them. The
// record count, size and last change are not changed. Keying many records takes a while, during
// which other processes cannot write to the store.
BOOL CeSetDatabaseInfoEx2(PCEGUID pguid, CEOID oidDbase, CEDBASEINFOEX* pNewInfo);

// ---- Opening, seeking, reading.
#define CEDB_AUTOINCREMENT 0x00000001  // open: every successful read moves on to the next record
#define CEDB_ALLOWREALLOC 0x00000001   // read: the buffer came from LocalAlloc and may be grown

#define CEDB_SEEK_CEOID 0x00000001
#define CEDB_SEEK_BEGINNING 0x00000002
#define CEDB_SEEK_END 0x00000004
#define CEDB_SEEK_CURRENT 0x00000008
#define CEDB_SEEK_VALUESMALLER 0x00000010
#define CEDB_SEEK_VALUEFIRSTEQUAL 0x00000020
#define CEDB_SEEK_VALUEGREATER 0x00000040
#define CEDB_SEEK_VALUENEXTEQUAL 0x00000080
#define CEDB_SEEK_VALUESMALLEROREQUAL 0x00000100
#define CEDB_SEEK_VALUEGREATEROREQUAL 0x00000200

// Change notifications are not given on this platform; a request is refused.
struct CENOTIFYREQUEST {
  DWORD dwSize;
  void* hwnd;
  DWORD dwFlags;
  HANDLE hHeap;
  DWORD dwParam;
};

// ---- Finding databases. The enumeration handle is closed with CloseHandle.
// dwDbaseType 0 enumerates every database. The databases that exist when the enumeration starts
// are delivered, in creation order.
HANDLE CeFindFirstDatabaseEx(PCEGUID pguid, DWORD dwDbaseType);
// The next database's CEOID, or 0 with ERROR_NO_MORE_ITEMS.
CEOID CeFindNextDatabase(HANDLE hEnum);
CEOID CeFindNextDatabaseEx(HANDLE hEnum, PCEGUID pguid);

// Information on a database (OBJTYPE_DATABASE, with its name, type, flags, record count, size,
// last change and sort orders) or a record (OBJTYPE_RECORD, with its database). oidInfo->wVersion
// must be CEOIDINFOEX_VERSION.
BOOL CeOidGetInfoEx2(PCEGUID pguid, CEOID oid, CEOIDINFOEX* oidInfo);

// Creates a database: a name of 1 to 31 characters (CEDB_VALIDNAME), its type (CEDB_VALIDTYPE),
// up to CEDB_MAXSORTORDER sort orders of 1 to CEDB_MAXSORTPROP properties each
// (CEDB_VALIDSORTSPEC). A sort property may be of any type but CEVT_BLOB. Text sorts by UTF-16
// code unit, folded by Unicode case folding for CEDB_SORT_CASEINSENSITIVE; the other collation
// flags are accepted and have no effect. Answers the new database's CEOID.
CEOID CeCreateDatabaseEx2(PCEGUID pguid, CEDBASEINFOEX* pInfo);

// Opens a database by CEOID (*poid not 0) or by name (*poid 0; the name is compared ignoring case
// and *poid receives the CEOID). pSort null opens the first sort order, otherwise the sort order
// equal to *pSort. dwFlags: CEDB_AUTOINCREMENT. pRequest must be null. The cursor starts on the
// first record. Close the handle with CloseHandle.
HANDLE CeOpenDatabaseEx2(PCEGUID pguid, PCEOID poid, LPWSTR lpszName, SORTORDERSPECEX* pSort,
                         DWORD dwFlags, CENOTIFYREQUEST* pRequest);

// Moves the cursor and answers the CEOID of the record it lands on (0 when none).
//   CEDB_SEEK_CEOID        dwValue is a record's CEOID.
//   CEDB_SEEK_BEGINNING    dwValue records after the first one.
//   CEDB_SEEK_END          dwValue records before the last one.
//   CEDB_SEEK_CURRENT      (LONG)dwValue records forward (negative: backward) from the current one.
//   Value seeks: dwValue points to wNumVals CEPROPVAL (CeSeekDatabase: one), compared with the
//   first wNumVals properties of the open sort order; each value's propid must be that property's.
//   Smaller and greater mean before and after in the sort order (so reversed for a descending
//   property). They consider the whole sort order, wherever the cursor stands.
//   CEDB_SEEK_VALUEFIRSTEQUAL      the first record of an equal key.
//   CEDB_SEEK_VALUENEXTEQUAL       the record after the current one, when its key is equal.
//   CEDB_SEEK_VALUESMALLER         the first record of the nearest smaller key.
//   CEDB_SEEK_VALUEGREATER         the first record of the nearest greater key.
//   CEDB_SEEK_VALUESMALLEROREQUAL  as first equal, else as smaller.
//   CEDB_SEEK_VALUEGREATEROREQUAL  as first equal, else as greater.
// A value seek that finds nothing leaves the cursor at the end (reads fail); any other failed seek
// leaves it where it was. *lpdwIndex (when given) receives the record's index in the sort order:
// free for the beginning and the end; for the other seeks it costs a count of the records between
// the record and the nearer end of the database, so pass null where the index is not needed.
CEOID CeSeekDatabaseEx(HANDLE hDatabase, DWORD dwSeekType, DWORD_PTR dwValue, WORD wNumVals,
                       LPDWORD lpdwIndex);
CEOID CeSeekDatabase(HANDLE hDatabase, DWORD dwSeekType, DWORD_PTR dwValue, LPDWORD lpdwIndex);

// Reads the current record and answers its CEOID. rgPropID null: every property in stored order,
// *lpcPropID receives their number; otherwise the *lpcPropID properties asked for, in that order,
// a missing one with CEDB_PROPNOTFOUND in wFlags (none found: the CEOID all the same, with
// ERROR_NO_DATA). The buffer receives the CEPROPVAL array followed by the texts and blobs they
// point to. A buffer of *lpcbBuffer bytes too small for them: with CEDB_ALLOWREALLOC, *lplpBuffer
// (null or from LocalAlloc) is grown with LocalReAlloc, and the caller frees it with LocalFree;
// without it the read fails with ERROR_INSUFFICIENT_BUFFER and the cursor stays. *lpcbBuffer
// receives the bytes used (or needed).
// lplpBuffer null reads nothing but the count. hHeap must be null (the local heap).
// With CEDB_AUTOINCREMENT the cursor moves on to the next record. A record written by another
// program that is damaged gives its properties as far as they are valid.
CEOID CeReadRecordPropsEx(HANDLE hDbase, DWORD dwFlags, LPWORD lpcPropID, CEPROPID* rgPropID,
                          LPBYTE* lplpBuffer, LPDWORD lpcbBuffer, HANDLE hHeap);

// Writes a record: oidRecord 0 adds one and answers its CEOID; otherwise the record keeps its
// properties in place, those written replace the ones of the same id, new ones are appended, and
// CEDB_PROPDELETE removes one. A null text is written as the empty text. A record must keep every
// CEDB_SORT_NONNULL sort property. The write is durable when it returns. The cursor stays.
CEOID CeWriteRecordProps(HANDLE hDbase, CEOID oidRecord, WORD cPropID, CEPROPVAL* rgPropVal);

// Deletes a record of the open database. A cursor standing on it moves on to the next record.
BOOL CeDeleteRecord(HANDLE hDatabase, CEOID oidRecord);

namespace qel {

// How far the keying of records in an added sort order has come: `done` of the database's `total`
// records. It is told while the store is held: it must not call the object store.
using SortOrderProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// The stored form of the record `oid` to write in place of `stored`: true with `rewritten` set,
// false to leave the record as it is. Called while the store is held: it must not call the
// object store. It may throw StoreFailure, which fails the whole change.
using StoredRecordChange = std::function<bool(CEOID oid, std::string_view stored, std::string& rewritten)>;

// CeSetDatabaseInfoEx2, telling the keying's progress now and then, and once at its end. With
// `change`, every record of a database given sort orders is rewritten as it answers in the same
// write as it is keyed, and keyed as rewritten: all of it is stored, or nothing.
BOOL SetDatabaseInfoTellingProgress(PCEGUID pguid, CEOID oidDbase, CEDBASEINFOEX* pNewInfo,
                                    const SortOrderProgress& progress, const StoredRecordChange& change = {});

// The same change of sort orders alone (CEDB_VALIDSORTSPEC, orders added after those the database
// has), for a database of many records, without one transaction over all of them: the records
// are keyed in the added orders, and rewritten by `change`, a group at a time, each group in a
// transaction of its own; the orders join the database last, in one more. Until then no reader
// looks at those keys, so a kill or a failure on the way leaves the database in its orders as it
// was, with some records rewritten (`change` must pass over a record it already rewrote). When
// another connection committed anything between two groups, a record written then may lack its
// key: the orders are then added as SetDatabaseInfoTellingProgress adds them, every record keyed
// again in one transaction. The same inside an ObjectStoreTransaction, or when the info changes
// more than the sort orders.
BOOL AddSortOrdersInGroups(CEOID oidDbase, CEDBASEINFOEX* pNewInfo, const SortOrderProgress& progress,
                           const StoredRecordChange& change = {});

// A record of a reading of every record: its CEOID and its properties as CeReadRecordPropsEx
// gives every property of it, valid during the call only. Called while the store is held: it
// must not call the object store.
using RecordVisit = std::function<void(CEOID oid, const CEPROPVAL* values, WORD count)>;

// Every record of the open database behind the handle, in the sort order it was opened in, read
// in one pass of the store (one statement, whatever their number): the records of one moment,
// each handed to `visit`. The cursor then stands after the last record read, as after reading
// them one by one with CEDB_AUTOINCREMENT. The number of records read, or -1 (GetLastError) when
// they could not be read to the end (those handed over before stay handed over).
LONG ReadEveryRecord(HANDLE database, const RecordVisit& visit);

// A record of a reading of every record: its CEOID and its stored form (PropertyRecord.h; a record
// damaged by another program decodes as far as it is valid), valid during the call only. Called
// while the store is held: it must not call the object store.
using StoredRecordVisit = std::function<void(CEOID oid, std::string_view stored)>;

// ReadEveryRecord handing each record in its stored form, for a reader that decodes the records
// itself (elsewhere, or later): the same records, order, cursor and answer.
LONG ReadEveryStoredRecord(HANDLE database, const StoredRecordVisit& visit);

// A seek by value (CeSeekDatabaseEx with a CEDB_SEEK_VALUE* type) that gives, with the CEOID of
// the record found, the values of its sort properties `ids` (properties of fixed size of the
// order the handle reads in), taken from the record's key in the same look: `found` receives them
// in that order as CeReadRecordPropsEx would after the seek (a property the record lacks with
// CEDB_PROPNOTFOUND). The cursor stands on the record found. 0 when none is found
// (ERROR_NO_MORE_ITEMS) or the seek fails; a seek type or property that does not fit fails the
// call before anything moves (ERROR_INVALID_PARAMETER).
CEOID SeekByValueReadingKey(HANDLE database, DWORD seekType, const CEPROPVAL* values, WORD valueCount,
                            const CEPROPID* ids, WORD idCount, CEPROPVAL* found);

}  // namespace qel
