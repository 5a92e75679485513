#include "QelDevCommon/RecordReader.h"

#include "wince/LocalMemory.h"

namespace qel {

RecordReader::Buffer::~Buffer() { LocalFree(bytes_); }

CEOID RecordReader::Read() {
  WORD count = idCount_;
  Buffer& buffer = *buffer_;
  // The store answers the size of the record read, not of the buffer: a smaller record must not
  // make the reader forget the room it has, or every larger one after it would grow it again.
  DWORD size = buffer.capacity_;
  const CEOID oid = CeReadRecordPropsEx(database_, CEDB_ALLOWREALLOC, &count, const_cast<CEPROPID*>(ids_),
                                        &buffer.bytes_, &size, nullptr);
  if (buffer.bytes_ && size > buffer.capacity_) {
    buffer.capacity_ = size;
  }
  if (oid == 0 || !buffer.bytes_) {
    values_ = nullptr;
    count_ = 0;
    return 0;
  }
  values_ = reinterpret_cast<const CEPROPVAL*>(buffer.bytes_);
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
