// Writes a large store for the benchmarks: GenerateStore <data folder> [activities] [reference items]
// [--unconvertible] [--older] (1,000,000 activities, 30 on each day but every tenth, and 5,000
// reference items by default) into the object store of the given data folder, which must not hold
// a store yet. With --unconvertible, one more activity record of the older format that no
// conversion can read (another program's, its project number stored as a text) follows the
// activities. With --older, every activity is written in the older format (19 properties, the
// references as numbers), as a store that the program's first start converts whole.
// Records are written in batches so that loading does not wait for the disk once per record.

#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchStore.h"
#include "QelCommon/CollaborationTypeLean.h"
#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/JobLean.h"
#include "QelCommon/PersonLean.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/QelUtilLean.h"
#include "QelCommon/WorkTypeLean.h"
#include "QelDevCommon/JobDatabase.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "wince/ObjectStoreBatch.h"
#include "wince/Time.h"

namespace {

constexpr int kBatchRecords = 50000;
constexpr ULONGLONG kMinute = 60 * bench::kSecond;

struct ReferenceIds {
  std::vector<CStringLean> workTypes;
  std::vector<CStringLean> projects;
  std::vector<CStringLean> persons;
  std::vector<CStringLean> collaborationTypes;
};

CStringLean Text(const std::string& utf8) {
  return CStringLean(QString::fromStdString(utf8).toStdU16String().c_str());
}

FILETIME FirstDay() {
  SYSTEMTIME first{};
  first.wYear = bench::kFirstYear;
  first.wMonth = 1;
  first.wDay = 1;
  FILETIME day{};
  SystemTimeToFileTime(&first, &day);
  return day;
}

// Writes through a batch that is committed every kBatchRecords records.
class BatchedWriter {
 public:
  explicit BatchedWriter(HANDLE database) : database_(database) { Open(); }
  ~BatchedWriter() { Commit(); }
  void Written() {
    if (++written_ % kBatchRecords == 0) {
      Commit();
      Open();
    }
  }

 private:
  void Open() { batch_ = std::make_unique<qel::ObjectStoreBatch>(database_); }
  void Commit() {
    if (batch_ && !batch_->Commit()) {
      std::fprintf(stderr, "Commit failed; Error = %u\n", GetLastError());
      std::exit(1);
    }
    batch_.reset();
  }
  HANDLE database_;
  std::unique_ptr<qel::ObjectStoreBatch> batch_;
  long written_ = 0;
};

void Add(CQelTypeDatabase& types, BatchedWriter& writer, CQelTypeLean& item, FILETIME& created) {
  created = bench::FromTicks(bench::Ticks(created) + bench::kSecond);
  item.SetCreated(created);
  if (types.AddQelType(&item, false) == 0) {
    std::fprintf(stderr, "Cannot add reference item; Error = %u\n", types.GetLastErrorCode());
    std::exit(1);
  }
  writer.Written();
}

ReferenceIds GenerateReferenceData(int count) {
  CQelTypeDatabase types(u"QelDevTypes");
  if (!types.OpenIfClosed(true)) {
    std::fprintf(stderr, "Cannot create the reference-data database; Error = %u\n", types.GetLastErrorCode());
    std::exit(1);
  }
  BatchedWriter writer(types.GetHandle());
  ReferenceIds ids;
  FILETIME created = bench::FromTicks(bench::Ticks(FirstDay()));
  const int workTypes = count / 50;
  const int collaborationTypes = count / 100;
  const int rates = count / 15;
  const int persons = count * 3 / 10;
  const int projects = count - workTypes - collaborationTypes - rates - persons;
  for (int i = 0; i < workTypes; ++i) {
    CWorkTypeLean item(true);
    item.SetName(Text("Type d'activité " + std::to_string(i)));
    Add(types, writer, item, created);
    ids.workTypes.push_back(item.GetId());
  }
  for (int i = 0; i < collaborationTypes; ++i) {
    CCollaborationTypeLean item(true);
    item.SetName(Text("Collaboration " + std::to_string(i)));
    Add(types, writer, item, created);
    ids.collaborationTypes.push_back(item.GetId());
  }
  std::vector<CStringLean> rateIds;
  for (int i = 0; i < rates; ++i) {
    CHourlyRateLean rate(true);
    rate.SetName(Text("Taux " + std::to_string(i)));
    rate.SetRate(40.0f + static_cast<float>(i % 50));
    rate.SetUnit(CStringLean(u"EUR/h"));
    for (int e = 0; e < 2; ++e) {
      auto* exception = new CHourlyRateExceptionLean(true);
      exception->SetRate(60.0f + static_cast<float>(e));
      exception->SetWeekdayFrom(5);
      exception->SetWeekdayTo(6);
      exception->SetOwner(&rate);
      rate.GetExceptions()->AddType(exception);
    }
    Add(types, writer, rate, created);
    rateIds.push_back(rate.GetId());
  }
  for (int i = 0; i < persons; ++i) {
    CPersonLean person(true);
    person.SetName(Text("Prénom" + std::to_string(i)));
    person.SetSecondText(Text("Nom" + std::to_string(i)));
    Add(types, writer, person, created);
    ids.persons.push_back(person.GetId());
  }
  for (int i = 0; i < projects; ++i) {
    CProjectLean project(true);
    project.SetName(Text("Projet " + std::to_string(i)));
    project.SetCostCenter(Text("CC" + std::to_string(i % 97)));
    if (i % 4 != 0) {
      project.SetParentId(ids.projects[static_cast<size_t>(i / 4) * 4 % ids.projects.size()]);
    } else if (!rateIds.empty()) {
      project.SetHourlyRateId(rateIds[static_cast<size_t>(i) % rateIds.size()]);
    }
    Add(types, writer, project, created);
    ids.projects.push_back(project.GetId());
  }
  return ids;
}

const CStringLean& Pick(const std::vector<CStringLean>& ids, long n) {
  static const CStringLean none(u"");
  return ids.empty() ? none : ids[static_cast<size_t>(n) % ids.size()];
}

// The values of the activity's record; the older format writes the first 19 of them.
qel::RecordValues RecordOf(const CJobLean& job) {
  WORD count = 0;
  qel::RecordValues values = CJobDatabase::AllocPropValArray(count);
  CJobDatabase::FillPropValArray(values, job, count);
  return values;
}

// The activity's record in the older format, the three references as numbers.
CEOID AddOlderRecord(CJobDatabase& jobs, const CJobLean& job, long n) {
  qel::RecordValues values = RecordOf(job);
  values[5].val.lVal = static_cast<LONG>(n % 50);
  values[6].val.lVal = static_cast<LONG>(n * 7 % 3000);
  values[7].val.lVal = n % 5 == 0 ? -1 : static_cast<LONG>(n % 40);
  return CeWriteRecordProps(jobs.GetHandle(), 0, CJobDatabase::kVersion0PropertyCount, values.Data());
}

// Answers the number of days written.
long GenerateActivities(long count, const ReferenceIds& ids, bool older) {
  CJobDatabase jobs(u"QelDevJobs");
  if (!jobs.OpenIfClosed(true)) {
    std::fprintf(stderr, "Cannot create the activities database; Error = %u\n", jobs.GetLastErrorCode());
    std::exit(1);
  }
  BatchedWriter writer(jobs.GetHandle());
  const ULONGLONG firstDay = bench::Ticks(FirstDay());
  long written = 0;
  long day = 0;
  for (; written < count; ++day) {
    if (day % bench::kEmptyDayEvery == bench::kEmptyDayEvery - 1) {
      continue;
    }
    const ULONGLONG localDay = firstDay + static_cast<ULONGLONG>(day) * bench::kDay;
    for (int i = 0; i < bench::kActivitiesPerDay && written < count; ++i, ++written) {
      // From 07:00 local time (06:00 UTC in winter), 20 minutes each.
      const ULONGLONG start = localDay + 6 * 60 * kMinute + static_cast<ULONGLONG>(i) * 20 * kMinute;
      CJobLean job(true);
      job.SetLocalDayAsFileTime(bench::FromTicks(localDay));
      job.SetStart(bench::FromTicks(start));
      job.SetEnd(bench::FromTicks(start + 20 * kMinute));
      job.SetTitle(Text("Activité " + std::to_string(written)).GetBuffer());
      job.SetComment(Text("Commentaire de l'activité " + std::to_string(written)).GetBuffer());
      job.SetWorkTypeId(Pick(ids.workTypes, written));
      job.SetProjectId(Pick(ids.projects, written * 7));
      job.SetCollaborationTypeId(Pick(ids.collaborationTypes, written));
      job.SetPersonsText(
          (Pick(ids.persons, written) + CStringLean(u"; ") + Pick(ids.persons, written + 1)).GetBuffer());
      if ((older ? AddOlderRecord(jobs, job, written) : jobs.AddJob(&job, false)) == 0) {
        std::fprintf(stderr, "Cannot add activity; Error = %u\n", jobs.GetLastErrorCode());
        std::exit(1);
      }
      writer.Written();
    }
    if (written % 100000 < bench::kActivitiesPerDay) {
      std::printf("%ld activities\n", written);
      std::fflush(stdout);
    }
  }
  return day;
}

// A record of the older format (19 properties) whose project number is a text.
void AddUnconvertibleRecord(const FILETIME& day) {
  CJobDatabase jobs(u"QelDevJobs");
  if (!jobs.OpenIfClosed(false)) {
    std::fprintf(stderr, "Cannot open the activities database; Error = %u\n", jobs.GetLastErrorCode());
    std::exit(1);
  }
  CJobLean job(true);
  job.SetLocalDayAsFileTime(day);
  job.SetStart(bench::FromTicks(bench::Ticks(day) + 12 * 60 * kMinute));
  job.SetTitle(u"Activité d'un autre programme");
  qel::RecordValues values = RecordOf(job);
  values[6].propid = 0x4006001F;
  values[6].val.lpwstr = const_cast<LPWSTR>(u"4");
  if (CeWriteRecordProps(jobs.GetHandle(), 0, CJobDatabase::kVersion0PropertyCount, values.Data()) == 0) {
    std::fprintf(stderr, "Cannot add the unconvertible record; Error = %u\n", GetLastError());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <data folder> [activities] [reference items] [--unconvertible] [--older]\n",
                 argv[0]);
    return 2;
  }
  bool unconvertible = false;
  bool older = false;
  for (; argc > 2; --argc) {
    const std::string option = argv[argc - 1];
    if (option == "--unconvertible") {
      unconvertible = true;
    } else if (option == "--older") {
      older = true;
    } else {
      break;
    }
  }
  const std::filesystem::path folder = argv[1];
  const long activities = argc > 2 ? std::atol(argv[2]) : bench::kDefaultActivities;
  const int items = argc > 3 ? std::atoi(argv[3]) : bench::kDefaultReferenceItems;
  if (std::filesystem::exists(folder / "objectstore.sqlite3")) {
    std::fprintf(stderr, "%s already holds a store\n", folder.c_str());
    return 1;
  }
  std::filesystem::create_directories(folder);
  setenv("QUELLORAX_HOME", std::filesystem::absolute(folder).c_str(), 1);

  const auto start = std::chrono::steady_clock::now();
  const ReferenceIds ids = GenerateReferenceData(items);
  const long days = GenerateActivities(activities, ids, older);
  if (unconvertible) {
    AddUnconvertibleRecord(bench::FromTicks(bench::Ticks(FirstDay()) + static_cast<ULONGLONG>(days) * bench::kDay));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%ld activities on %ld days from %d-01-01, %d reference items, in %.1f s\n", activities, days,
              bench::kFirstYear, items, seconds);
  return 0;
}
