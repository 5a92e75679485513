#pragma once
// Reads the records of one open property database, one after the other, into a buffer that the
// object store grows as needed and that is reused by every read and freed at the end.
//
// Records may come from another process (the synchronisation side), so a reader never trusts
// their shape: HoldsLayout tells whether the first properties carry the expected ids (an id
// holds the value type too), and Find looks a property up by id without going past the record.

#include "wince/ObjectStore.h"

namespace qel {

class RecordReader {
 public:
  // The memory records are read into, freed with the object. A reader may borrow one that
  // outlives it, so that the next reader of the same owner starts with room: a large allocation
  // after many small blocks were freed makes the allocator sort all of them first.
  class Buffer {
   public:
    Buffer() = default;
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

   private:
    friend class RecordReader;
    LPBYTE bytes_ = nullptr;
    DWORD capacity_ = 0;  // bytes it holds
  };

  explicit RecordReader(HANDLE database) : database_(database) {}
  // Reads every property into a buffer of the caller's, which no other reader may use while this
  // one lives.
  RecordReader(HANDLE database, Buffer& buffer) : database_(database), buffer_(&buffer) {}
  // Reads only the properties with these ids, in this order (a property the record lacks comes
  // with CEDB_PROPNOTFOUND); the ids must outlive the reader.
  RecordReader(HANDLE database, const CEPROPID* ids, WORD count)
      : database_(database), ids_(ids), idCount_(count) {}
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // Reads every property of the record at the cursor, which then moves on to the next record
  // (the databases are opened with automatic increment). The record's CEOID, or 0 when there is
  // no record left or the read failed (GetLastError says which).
  CEOID Read();

  // The properties of the last successful read, in stored order.
  const CEPROPVAL* Values() const { return values_; }
  WORD Count() const { return count_; }

  // True when the record holds at least `count` properties and property i carries layout[i]
  // for every i below `count`.
  bool HoldsLayout(const CEPROPID* layout, int count) const;
  // The first property of the record with this id, or null.
  const CEPROPVAL* Find(CEPROPID id) const;

 private:
  HANDLE database_;
  const CEPROPID* ids_ = nullptr;  // null: every property
  WORD idCount_ = 0;
  Buffer own_;
  Buffer* buffer_ = &own_;
  const CEPROPVAL* values_ = nullptr;
  WORD count_ = 0;
};

// True when the values hold at least `count` properties carrying the ids of the layout in order.
bool HoldsLayout(const CEPROPVAL* values, WORD valueCount, const CEPROPID* layout, int count);

}  // namespace qel
