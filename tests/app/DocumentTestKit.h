#pragma once
// Helpers for the document and settings tests: activities written straight into the store (as
// another process would), the stored day read back, a headless view that records the hints it
// hears, and a forked second process that answers through a pipe.

#include <QString>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <compare>
#include <csignal>
#include <ostream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QelCommon/Job.h"
#include "QelCommon/JobListLean.h"
#include "QelDevCommon/JobDatabase.h"
#include "framework/core/DocumentView.h"
#include "support/LocalFileTimes.h"
#include "wince/WinCETypes.h"

namespace document_test {

using qel::test::LocalDay;
using qel::test::LocalTime;

// One stored or listed activity, as the tests compare them.
struct Row {
  std::string title;
  std::string start;  // "MM-DD HH:MM:SS", local
  std::string end;    // the same, or "running"

  bool operator==(const Row&) const = default;
  auto operator<=>(const Row&) const = default;
  friend void PrintTo(const Row& row, std::ostream* out) {
    *out << "{" << row.title << ", " << row.start << ", " << row.end << "}";
  }
};

// The rows in a fixed order, for comparing sets of rows.
inline std::vector<Row> Sorted(std::vector<Row> rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The text in UTF-8 ("" for null).
inline std::string Narrow(LPCWSTR text) {
  return text != nullptr ? QString::fromUtf16(text).toStdString() : std::string();
}

inline Row RowOf(const CJobLean& job) {
  return Row{Narrow(job.GetTitle().GetBuffer()), qel::test::LocalClock(job.GetStart()),
             qel::test::LocalClock(job.GetEnd())};
}

inline std::vector<Row> RowsOf(const CJobListLean& list) {
  std::vector<Row> rows;
  for (int index = 0; index < list.GetCount(); ++index) {
    rows.push_back(RowOf(*list.GetAt(index)));
  }
  return rows;
}

// The records of a list, taken out of it and owned.
inline std::vector<std::unique_ptr<CJobLean>> TakeRecords(CJobListLean& list) {
  std::vector<std::unique_ptr<CJobLean>> records;
  for (int index = 0; index < list.GetCount(); ++index) {
    records.emplace_back(list.GetAt(index));
  }
  list.RemoveAll(false);
  return records;
}

// The activity store as another process sees it.
class Store {
 public:
  Store() : m_database(u"QelDevJobs") { m_database.OpenIfClosed(true); }

  // Writes a new record: local day, start and end (zero end: running).
  std::string Add(LPCWSTR title, const FILETIME& day, const FILETIME& start, const FILETIME& end) {
    CJob job(true);
    job.SetTitle(title);
    job.SetLocalDayAsFileTime(day);
    job.SetStart(start);
    job.SetEnd(end);
    job.SetWorkTypeId(CStringLean(u"0"));
    m_database.AddJob(&job, true);
    return Narrow(job.GetId().GetBuffer());
  }

  std::vector<std::unique_ptr<CJobLean>> ReadDay(const FILETIME& day) {
    CJobListLean list(true, 100);
    m_database.ReadDay(day, &list, true);
    return TakeRecords(list);
  }

  std::vector<Row> Rows(const FILETIME& day) {
    std::vector<Row> rows;
    for (const auto& job : ReadDay(day)) {
      rows.push_back(RowOf(*job));
    }
    return rows;
  }

  // Rewrites the stored activity with the id after `change`; false when it is not stored.
  bool Change(const FILETIME& day, const std::string& id,
              const std::function<void(CJobLean&)>& change) {
    for (const auto& job : ReadDay(day)) {
      if (Narrow(job->GetId().GetBuffer()) == id) {
        change(*job);
        return m_database.ModifyJob(job.get(), true);
      }
    }
    return false;
  }
  bool Delete(const FILETIME& day, const std::string& id) {
    for (const auto& job : ReadDay(day)) {
      if (Narrow(job->GetId().GetBuffer()) == id) {
        return m_database.DeleteJob(job.get(), true);
      }
    }
    return false;
  }

  CJobDatabase& Database() { return m_database; }

 private:
  CJobDatabase m_database;
};

// A view without a window: it keeps every hint the document sends.
class HintRecorder : public qel::DocumentView {
 public:
  void OnUpdate(CView*, LPARAM lHint, CObject*) override { hints.push_back(lHint); }
  std::vector<LPARAM> hints;
};

// A second process running `body`; it reports its answer as its exit code. The body may wait for
// the parent with WaitForParent, which returns when the parent calls Release.
class SecondProcess {
 public:
  explicit SecondProcess(std::function<int(SecondProcess&)> body);
  ~SecondProcess();
  SecondProcess(const SecondProcess&) = delete;
  SecondProcess& operator=(const SecondProcess&) = delete;

  // In the child: tells the parent it is ready, then waits for the parent's release.
  void SignalReady();
  void WaitForParent();
  // In the parent.
  bool WaitUntilReady();
  void Release();
  // The child's exit code, or -1 when it did not end normally.
  int Join();

 private:
  pid_t m_pid = -1;
  int m_toParent[2] = {-1, -1};
  int m_toChild[2] = {-1, -1};
  bool m_joined = false;
  int m_exitCode = -1;
};

// A second process's body: takes the named mutex, signals that it holds it, keeps it until the
// parent's release. Answers 3 when the mutex was not free.
int HoldNamedMutex(SecondProcess& self, LPCWSTR name);

}  // namespace document_test
