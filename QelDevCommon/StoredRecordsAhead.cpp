#include "QelDevCommon/StoredRecordsAhead.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "wince/WriteFailures.h"

namespace qel {

namespace {

// Records per block: few in the first, so that the calling thread starts soon, then twice as
// many in each next one up to the most, so that a long reading hands few blocks over (a thread
// woken for each costs more than the records' own work on a busy machine) and the last block
// keeps the calling thread little beyond the reading's end.
constexpr std::size_t kRecordsInFirstBlock = 32;
constexpr std::size_t kMostRecordsPerBlock = 1024;
// Blocks read ahead of the calling thread at most: the reading waits beyond them.
constexpr std::size_t kMostBlocksAhead = 16;

// The reading of a store ended early on purpose: the calling thread stopped taking records.
struct ReadingStopped {};

struct Block {
  std::string bytes;  // the stored forms, one after the other
  struct Record {
    CEOID oid;
    std::size_t end;  // where its stored form ends in `bytes`
  };
  std::vector<Record> records;
};

// The blocks between the reading thread and the calling thread.
class BlockExchange {
 public:
  // On the reading thread: a record read.
  void Add(CEOID oid, std::string_view stored) {
    if (!filling_) {
      filling_ = TakeSpare();
    }
    filling_->bytes.append(stored);
    filling_->records.push_back({oid, filling_->bytes.size()});
    if (filling_->records.size() >= blockSize_) {
      HandOver();
      blockSize_ = std::min(2 * blockSize_, kMostRecordsPerBlock);
    }
  }

  // On the reading thread: the reading ended with this answer and last error, and what the store
  // refused meanwhile (kept from the program's notice there).
  void End(LONG answer, DWORD error, const WriteFailureCapture& refused) {
    if (filling_) {
      HandOver();
    }
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
      answer_ = answer;
      error_ = error;
      refusedFile_ = refused.File();
      refusal_ = refused.Error();
    }
    ready_.notify_one();
  }

  // On the calling thread: the blocks read since the last call, in order; none once the
  // reading ended and every block was taken.
  std::deque<std::unique_ptr<Block>> Take() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return ended_ || !full_.empty(); });
    std::deque<std::unique_ptr<Block>> blocks;
    blocks.swap(full_);
    lock.unlock();
    room_.notify_one();
    return blocks;
  }

  // On the calling thread: a block whose records were taken, for the reading thread to fill again.
  void GiveBack(std::unique_ptr<Block> block) {
    block->bytes.clear();
    block->records.clear();
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(block));
  }

  // On the calling thread: the reading stops at its next record.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    room_.notify_one();
  }

  LONG Answer() const { return answer_; }
  DWORD Error() const { return error_; }
  // On the calling thread, after the reading thread ended: what the store refused during the
  // reading is reported again here, where the caller's capture or the program's notice hears it.
  void ReportRefusal() const {
    if (refusal_ != ERROR_SUCCESS) {
      ReportWriteFailure(refusedFile_, refusal_);
    }
  }

 private:
  std::unique_ptr<Block> TakeSpare() {
    std::lock_guard lock(mutex_);
    if (stopped_) {
      throw ReadingStopped{};
    }
    if (spare_.empty()) {
      return std::make_unique<Block>();
    }
    std::unique_ptr<Block> block = std::move(spare_.back());
    spare_.pop_back();
    return block;
  }

  void HandOver() {
    {
      std::unique_lock lock(mutex_);
      room_.wait(lock, [this] { return stopped_ || full_.size() < kMostBlocksAhead; });
      if (stopped_) {
        throw ReadingStopped{};
      }
      full_.push_back(std::move(filling_));
    }
    ready_.notify_one();
  }

  std::mutex mutex_;
  std::condition_variable ready_;  // to the calling thread: blocks read, or the end
  std::condition_variable room_;   // to the reading thread: room for more blocks, or stop
  std::unique_ptr<Block> filling_;  // the reading thread's
  std::size_t blockSize_ = kRecordsInFirstBlock;  // the reading thread's
  std::deque<std::unique_ptr<Block>> full_;
  std::vector<std::unique_ptr<Block>> spare_;
  bool stopped_ = false;
  bool ended_ = false;
  LONG answer_ = -1;
  DWORD error_ = ERROR_SUCCESS;
  std::filesystem::path refusedFile_;
  DWORD refusal_ = ERROR_SUCCESS;
};

// The reading thread, joined on every way out (a visit that throws too).
class ReadingThread {
 public:
  ReadingThread(HANDLE database, BlockExchange& exchange)
      : exchange_(exchange), thread_([database, &exchange] { Read(database, exchange); }) {}
  ~ReadingThread() {
    exchange_.Stop();
    thread_.join();
  }
  ReadingThread(const ReadingThread&) = delete;
  ReadingThread& operator=(const ReadingThread&) = delete;

 private:
  static void Read(HANDLE database, BlockExchange& exchange) {
    // Named for those who look at the program's threads (at most 15 characters).
    pthread_setname_np(pthread_self(), "qel-read-ahead");
    LONG answer = -1;
    DWORD error = ERROR_SUCCESS;
    // A refusal told on this thread would reach the program's notice here, outside any step of
    // the caller and off the thread that shows windows.
    const WriteFailureCapture refused;
    try {
      answer = ReadEveryStoredRecord(database, [&](CEOID oid, std::string_view stored) { exchange.Add(oid, stored); });
      error = answer < 0 ? GetLastError() : ERROR_SUCCESS;
    } catch (const ReadingStopped&) {
      // Nobody takes the records any more.
    } catch (const std::bad_alloc&) {
      error = ERROR_NOT_ENOUGH_MEMORY;
    }
    try {
      exchange.End(answer, error, refused);
    } catch (const ReadingStopped&) {
    }
  }

  BlockExchange& exchange_;
  std::thread thread_;
};

void VisitBlock(const Block& block, const StoredRecordVisit& visit) {
  std::size_t begin = 0;
  for (const Block::Record& record : block.records) {
    visit(record.oid, std::string_view(block.bytes.data() + begin, record.end - begin));
    begin = record.end;
  }
}

}  // namespace

LONG ReadEveryStoredRecordAhead(HANDLE database, const StoredRecordVisit& visit) {
  BlockExchange exchange;
  std::unique_ptr<ReadingThread> reading;
  try {
    reading = std::make_unique<ReadingThread>(database, exchange);
  } catch (const std::system_error&) {
    // No thread to be had: the records are read and visited here, one after the other.
    return ReadEveryStoredRecord(database, visit);
  }
  try {
    for (;;) {
      std::deque<std::unique_ptr<Block>> blocks = exchange.Take();
      if (blocks.empty()) {
        break;
      }
      for (std::unique_ptr<Block>& block : blocks) {
        VisitBlock(*block, visit);
        exchange.GiveBack(std::move(block));
      }
    }
  } catch (const std::bad_alloc&) {
    reading.reset();
    exchange.ReportRefusal();
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
  reading.reset();
  exchange.ReportRefusal();
  if (exchange.Answer() < 0) {
    SetLastError(exchange.Error());
  }
  return exchange.Answer();
}

}  // namespace qel
