#pragma once
// Helpers for the database tests: a fresh device with the test clock, days and times, activity
// records built in one call, lists that delete what the databases read into them, raw records
// written as another program would, child processes, and the log lines of the tracing bridge.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QelCommon/JobLean.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/ListLeanObserver.h"
#include "QelCommon/LogLibrary.h"
#include "QelCommon/QelUtilLean.h"
#include "QelDevCommon/JobDatabase.h"
#include "QelDevCommon/RecordReader.h"
#include "support/ReadJobs.h"
#include "support/ScopedTestClock.h"
#include "support/TempDataFolder.h"
#include "wince/DevicePath.h"
#include "wince/ObjectStore.h"
#include "wince/Time.h"

namespace database_test {

using qel::test::MakeFileTime;
using qel::test::MakeSystemTime;

// Local midnight of a date, as activities keep their day (not converted to UTC).
inline FILETIME Day(WORD year, WORD month, WORD day) {
  return MakeFileTime(MakeSystemTime(year, month, day));
}
inline FILETIME Utc(WORD year, WORD month, WORD day, WORD hour, WORD minute = 0) {
  return MakeFileTime(MakeSystemTime(year, month, day, hour, minute));
}
inline bool Same(const FILETIME& a, const FILETIME& b) { return CompareFileTime(&a, &b) == 0; }
inline std::string Narrow(const CStringLean& text) {
  std::string out;
  for (LPCWSTR p = text.GetBuffer(); *p; ++p) {
    out += *p < 0x80 ? static_cast<char>(*p) : '?';
  }
  return out;
}

// An activity of the day; an end of {} means running.
inline std::unique_ptr<CJobLean> MakeJob(LPCWSTR id, const FILETIME& day, const FILETIME& start,
                                         const FILETIME& end, LPCWSTR title = u"") {
  auto job = std::make_unique<CJobLean>(true);
  job->SetId(id);
  job->SetLocalDayAsFileTime(day);
  job->SetStart(start);
  if (end.dwLowDateTime == 0 && end.dwHighDateTime == 0) {
    job->ClearEnd();
  } else {
    job->SetEnd(end);
  }
  job->SetTitle(title);
  return job;
}

// A job list that deletes the records read into it.
class JobList {
 public:
  JobList() : list_(false, 100) {}
  ~JobList() { Clear(); }
  JobList(const JobList&) = delete;
  JobList& operator=(const JobList&) = delete;

  CJobListLean* operator->() { return &list_; }
  CJobListLean* Get() { return &list_; }
  CJobLean* At(int index) const { return list_.GetAt(index); }
  int Count() const { return list_.GetCount(); }
  std::vector<std::string> Ids() const {
    std::vector<std::string> ids;
    for (int i = 0; i < list_.GetCount(); ++i) {
      ids.push_back(Narrow(list_.GetAt(i)->GetId()));
    }
    return ids;
  }
  void Clear() { qel::test::DeleteListedJobs(list_); }

 private:
  CJobListLean list_;
};

// Notes the notifications a list sends.
class RecordingObserver : public CListLeanObserver {
 public:
  void OnItemInserted(void*, int, CPtrListLean*) override { calls.push_back("inserted"); }
  void OnItemReplaced(void*, int, CPtrListLean*) override { calls.push_back("replaced"); }
  void OnItemRemoved(void*, int, CPtrListLean*) override { calls.push_back("removed"); }
  void OnAllRemoved(CPtrListLean*) override { calls.push_back("all removed"); }
  void OnBeginUpdate(int, CPtrListLean*) override { calls.push_back("begin"); }
  void OnEndUpdate(int, CPtrListLean*) override { calls.push_back("end"); }
  void OnItemChanged(void*, int, CPtrListLean*) override { calls.push_back("changed"); }
  std::vector<std::string> calls;
};

// The stored values of a job as the database writes them, as a vector another program's
// version of the record can be made from. The texts live as long as `keep`.
inline std::vector<CEPROPVAL> JobValues(const CJobLean& job, std::unique_ptr<qel::RecordValues>& keep) {
  WORD count = 0;
  keep = std::make_unique<qel::RecordValues>(CJobDatabase::AllocPropValArray(count));
  CJobDatabase::FillPropValArray(*keep, job, count);
  return std::vector<CEPROPVAL>(keep->Data(), keep->Data() + keep->Count());
}

inline CEOID WriteRaw(HANDLE database, std::vector<CEPROPVAL> values) {
  return CeWriteRecordProps(database, 0, static_cast<WORD>(values.size()), values.data());
}

// Every record of an open database, each as its properties' ids and values, in sort order.
struct RawRecord {
  CEOID oid;
  std::vector<CEPROPVAL> values;
  std::vector<std::u16string> texts;  // the string values, by position ("" for other types)
};
inline std::vector<RawRecord> ReadRaw(HANDLE database) {
  std::vector<RawRecord> records;
  CeSeekDatabase(database, CEDB_SEEK_BEGINNING, 0, nullptr);
  qel::RecordReader reader(database);
  while (CEOID oid = reader.Read()) {
    RawRecord record{oid, {reader.Values(), reader.Values() + reader.Count()}, {}};
    for (const CEPROPVAL& value : record.values) {
      const bool text = TypeFromPropID(value.propid) == CEVT_LPWSTR && value.val.lpwstr;
      record.texts.push_back(text ? std::u16string(value.val.lpwstr) : std::u16string());
    }
    for (CEPROPVAL& value : record.values) {
      if (TypeFromPropID(value.propid) == CEVT_LPWSTR) {
        value.val.lpwstr = nullptr;  // the buffer goes with the reader
      }
    }
    records.push_back(std::move(record));
  }
  return records;
}

// A child process that runs `body` and ends with its answer, never running the parent's exit
// code. Talks to the parent through a pipe.
class Child {
 public:
  explicit Child(const std::function<int(int writeFd, int readFd)>& body) {
    int toParent[2];
    int toChild[2];
    if (pipe(toParent) != 0 || pipe(toChild) != 0) {
      throw std::runtime_error("pipe");
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(toParent[0]);
      close(toChild[1]);
      int result = 1;
      try {
        result = body(toParent[1], toChild[0]);
      } catch (...) {
      }
      _exit(result);
    }
    close(toParent[1]);
    close(toChild[0]);
    fromChild_ = toParent[0];
    toChild_ = toChild[1];
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
    close(fromChild_);
    close(toChild_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Reads one byte the child sent; false at the end of the pipe.
  bool Receive(char& byte) { return read(fromChild_, &byte, 1) == 1; }
  void Send(char byte) { (void)!write(toChild_, &byte, 1); }
  void Kill() { kill(pid_, SIGKILL); }
  // The child's exit code, or -1 when it was killed.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int fromChild_ = -1;
  int toChild_ = -1;
};

inline void SendByte(int fd, char byte) { (void)!write(fd, &byte, 1); }
inline char ReceiveByte(int fd) {
  char byte = 0;
  return read(fd, &byte, 1) == 1 ? byte : 0;
}

// The tracing bridge bound to the test logging library of the installation folder, which notes
// each write as "<level>|<text>"; unbound again at the end.
class LogCapture {
 public:
  explicit LogCapture(const std::filesystem::path& folder) : file_(folder / "log-calls.txt") {
    qel::ResetLogLibraryForTest();
    setenv("QEL_TEST_LOG_CALLS", file_.c_str(), 1);
    qel::LoadLogLibraryFile((qel::InstallFolderDevicePath() + u"QelDevLogWriteOnly.dll").c_str(), u"QelDev",
                            u"log.txt");
  }
  ~LogCapture() {
    unsetenv("QEL_TEST_LOG_CALLS");
    qel::ResetLogLibraryForTest();
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  bool IsBound() const { return qel::BoundLogEntryPoints().write != nullptr; }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::ifstream in(file_);
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
  }
  bool Contains(const std::string& line) const {
    for (const std::string& logged : Lines()) {
      if (logged == line) {
        return true;
      }
    }
    return false;
  }
  bool ContainsPrefix(const std::string& prefix) const {
    for (const std::string& logged : Lines()) {
      if (logged.rfind(prefix, 0) == 0) {
        return true;
      }
    }
    return false;
  }

 private:
  std::filesystem::path file_;
};

// A fresh device and the test clock standing at a winter morning.
class DatabaseTest : public ::testing::Test {
 protected:
  qel::test::TempDataFolder device_;
  qel::test::ScopedTestClock clock_{MakeSystemTime(2024, 3, 12, 9, 0, 0)};
};

}  // namespace database_test
