/*
 * Wraps SQLite's default file layer in one that passes each call to the real layer. Writes and
 * syncs on files whose name holds objectstore.sqlite3 are counted in shared globals, and the
 * process raises SIGSTOP when the count reaches stopAt. Each wrapped file is a File header with
 * the real layer's file object placed directly after it in the same block.
 */
#include "support/StopAtWrite.h"

#include <sqlite3.h>

#include <csignal>
#include <cstring>

namespace qel::test {

namespace {

// base must come first, because SQLite passes methods a pointer to it and Real and Count cast that
// back to File.
struct File {
  sqlite3_file base;
  sqlite3_file* real;
  bool counted;
};

sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs stoppingVfs{};
int writes = 0;
int stopAt = 0;

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

void Count(sqlite3_file* file) {
  // writes is incremented before the comparison, so stopAt 0 never matches. With stopAt 3, the
  // third counted call stops the process before that call reaches the file.
  if (reinterpret_cast<File*>(file)->counted && ++writes == stopAt) {
    raise(SIGSTOP);
  }
}

// Version 3 lets SQLite use the shared-memory and fetch entries. Every entry forwards to the real
// file's own methods.
const sqlite3_io_methods kMethods = {
    3,
    [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); },
    [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
      return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
    },
    [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
      Count(f);
      return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
    },
    [](sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); },
    [](sqlite3_file* f, int flags) {
      Count(f);
      return Real(f)->pMethods->xSync(Real(f), flags);
    },
    [](sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); },
    [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
    [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
    [](sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
    [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
      return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
    },
    [](sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); },
    [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
    [](sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); },
    [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
      return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
    },
    [](sqlite3_file* f, sqlite3_int64 offset, void* page) { return Real(f)->pMethods->xUnfetch(Real(f), offset, page); },
};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* wrapper = reinterpret_cast<File*>(file);
  // Install enlarged szOsFile by sizeof(File), so the real file object fits right after the
  // wrapper.
  wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
  wrapper->counted = name != nullptr && std::strstr(name, "objectstore.sqlite3") != nullptr;
  const int result = realVfs->xOpen(realVfs, name, wrapper->real, flags, outFlags);
  // The wrapper has methods only when the real file has them, so SQLite calls xClose on it only
  // when the real layer expects that.
  wrapper->base.pMethods = wrapper->real->pMethods != nullptr ? &kMethods : nullptr;
  return result;
}

}  // namespace

void StopAtWrite::Install(int stopAtWrite) {
  // Only the first call registers the layer. A later sqlite3_vfs_find(nullptr) would return the
  // wrapper itself and make it forward to itself.
  if (realVfs == nullptr) {
    realVfs = sqlite3_vfs_find(nullptr);
    stoppingVfs = *realVfs;
    stoppingVfs.szOsFile = static_cast<int>(sizeof(File)) + realVfs->szOsFile;
    stoppingVfs.zName = "qel-stop-at-write";
    stoppingVfs.xOpen = Open;
    sqlite3_vfs_register(&stoppingVfs, 1);
  }
  writes = 0;
  stopAt = stopAtWrite;
}

int StopAtWrite::Writes() { return writes; }

}  // namespace qel::test
