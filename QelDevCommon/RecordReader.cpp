#include "QelDevCommon/RecordReader.h"

#include "wince/LocalMemory.h"

namespace qel {

RecordReader::~RecordReader() { LocalFree(buffer_); }

CEOID RecordReader::Read() {
  WORD count = idCount_;
  // The store answers the size of the record read, not of the buffer: a smaller record must not
  // make the reader forget the room it has, or every larger one after it would grow it again.
  DWORD size = capacity_;
  const CEOID oid =
      CeReadRecordPropsEx(database_, CEDB_ALLOWREALLOC, &count, const_cast<CEPROPID*>(ids_), &buffer_,
                          &size, nullptr);
  if (buffer_ && size > capacity_) {
    capacity_ = size;
  }
  if (oid == 0 || !buffer_) {
    values_ = nullptr;
    count_ = 0;
    return 0;
  }
  values_ = reinterpret_cast<const CEPROPVAL*>(buffer_);
  count_ = count;
  return oid;
}

bool RecordReader::HoldsLayout(const CEPROPID* layout, int count) const {
  return qel::HoldsLayout(values_, count_, layout, count);
}

const CEPROPVAL* RecordReader::Find(CEPROPID id) const {
  for (WORD i = 0; i < count_; ++i) {
    if (values_[i].propid == id) {
      return &values_[i];
    }
  }
  return nullptr;
}

bool HoldsLayout(const CEPROPVAL* values, WORD valueCount, const CEPROPID* layout, int count) {
  if (!values || count < 0 || valueCount < count) {
    return false;
  }
  for (int i = 0; i < count; ++i) {
    if (values[i].propid != layout[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace qel
