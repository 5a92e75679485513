// Writes a large store for the benchmarks: GenerateStore [options] <data folder> [activities]
// [reference items] (1,000,000 activities, 30 on each day but every tenth, and 5,000 reference
// items by default) into the object store of the given data folder, which must not hold a store
// yet, and must be empty unless --add-to-folder is given. --help, an unknown option or a count
// that is not a number print the usage and write nothing. With --unconvertible, one more
// activity record of the older format that no conversion can read (another program's, its
// project number stored as a text) follows the activities. With --older, every activity is
// written in the older format (19 properties, the references as numbers), as a store that the
// program's first start converts whole.
// The options shape the reference data: that many projects (else what the reference items leave
// over) in a tree up to D levels deep (else two), that many hourly rates with that many
// exceptions each (else a fifteenth of the items, with two), and that many favourites in tabs of
// fifty (else none).
// Records are written in batches so that loading does not wait for the disk once per record.

#include <QString>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

const CStringLean& Pick(const std::vector<CStringLean>& ids, long n) {
  static const CStringLean none(u"");
  return ids.empty() ? none : ids[static_cast<size_t>(n) % ids.size()];
}

// The shape of the reference data and the favourites; a negative count takes the default.
struct Shape {
  int items = bench::kDefaultReferenceItems;
  int projects = -1;
  int depth = 2;
  int rates = -1;
  int exceptions = 2;
  int favourites = 0;
};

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

// The parent (index into the projects written before, -1 for none) of project i of a tree up to
// `depth` levels deep: the first two levels as the generator always made them (every fourth
// project a top-level one), deeper trees hang each further project under a pseudo-random earlier
// one that is less than `depth` levels deep.
class ProjectTree {
 public:
  explicit ProjectTree(int depth) : depth_(depth) {}
  int ParentOf(int i) {
    int parent = -1;
    if (depth_ <= 2) {
      parent = i % 4 != 0 ? i / 4 * 4 % std::max(i, 1) : -1;
    } else if (i % 50 != 0) {
      do {
        seed_ = seed_ * 1664525u + 1013904223u;
        parent = static_cast<int>((seed_ >> 8) % static_cast<std::uint32_t>(i));
      } while (levels_[static_cast<size_t>(parent)] >= depth_);
    }
    levels_.push_back(parent < 0 ? 1 : levels_[static_cast<size_t>(parent)] + 1);
    return parent;
  }
  int Deepest() const { return levels_.empty() ? 0 : *std::max_element(levels_.begin(), levels_.end()); }

 private:
  int depth_;
  std::uint32_t seed_ = 12345;
  std::vector<int> levels_;
};

void GenerateRate(CQelTypeDatabase& types, BatchedWriter& writer, int i, int exceptions, FILETIME& created,
                  std::vector<CStringLean>& rateIds) {
  CHourlyRateLean rate(true);
  rate.SetName(Text("Taux " + std::to_string(i)));
  rate.SetRate(40.0f + static_cast<float>(i % 50));
  rate.SetUnit(CStringLean(u"EUR/h"));
  for (int e = 0; e < exceptions; ++e) {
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

ReferenceIds GenerateReferenceData(const Shape& shape) {
  const int count = shape.items;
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
  const int rates = shape.rates >= 0 ? shape.rates : count / 15;
  const int persons = count * 3 / 10;
  const int projects = shape.projects >= 0
                           ? shape.projects
                           : std::max(0, count - workTypes - collaborationTypes - count / 15 - persons);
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
    GenerateRate(types, writer, i, shape.exceptions, created, rateIds);
  }
  for (int i = 0; i < persons; ++i) {
    CPersonLean person(true);
    person.SetName(Text("Prénom" + std::to_string(i)));
    person.SetSecondText(Text("Nom" + std::to_string(i)));
    Add(types, writer, person, created);
    ids.persons.push_back(person.GetId());
  }
  ProjectTree tree(shape.depth);
  for (int i = 0; i < projects; ++i) {
    CProjectLean project(true);
    project.SetName(Text("Projet " + std::to_string(i)));
    project.SetCostCenter(Text("CC" + std::to_string(i % 97)));
    const int parent = tree.ParentOf(i);
    if (parent >= 0) {
      project.SetParentId(ids.projects[static_cast<size_t>(parent)]);
    } else if (!rateIds.empty()) {
      project.SetHourlyRateId(rateIds[static_cast<size_t>(i) % rateIds.size()]);
    }
    Add(types, writer, project, created);
    ids.projects.push_back(project.GetId());
  }
  std::printf("%d projects up to %d levels deep, %d hourly rates with %d exceptions each\n", projects,
              tree.Deepest(), rates, shape.exceptions);
  return ids;
}

// Favourites in tabs of fifty, each favourite at its position in its tab (1999-01-01 00:p:00
// local time), as the favourites dialog keeps them.
void GenerateFavourites(int count, const ReferenceIds& ids) {
  if (count <= 0) {
    return;
  }
  CJobDatabase favourites(u"QelDevFavJobs");
  if (!favourites.OpenIfClosed(true)) {
    std::fprintf(stderr, "Cannot create the favourites database; Error = %u\n", favourites.GetLastErrorCode());
    std::exit(1);
  }
  BatchedWriter writer(favourites.GetHandle());
  constexpr int kPerTab = 50;
  SYSTEMTIME base{};
  base.wYear = 1999;
  base.wMonth = 1;
  base.wDay = 1;
  FILETIME local{};
  SystemTimeToFileTime(&base, &local);
  FILETIME utc{};
  LocalFileTimeToFileTime(&local, &utc);
  for (int i = 0; i < count; ++i) {
    const int tab = i / kPerTab;
    const ULONGLONG at = bench::Ticks(utc) + static_cast<ULONGLONG>(i % kPerTab) * kMinute;
    CJobLean favourite(true);
    favourite.SetStart(bench::FromTicks(at));
    favourite.SetEnd(bench::FromTicks(at));
    favourite.SetTitle(Text("Favori " + std::to_string(i)).GetBuffer());
    favourite.SetCategory(Text("CAT-" + std::to_string(tab) + " Catégorie " + std::to_string(tab)).GetBuffer());
    favourite.SetWorkTypeId(Pick(ids.workTypes, i));
    favourite.SetProjectId(Pick(ids.projects, i * 7));
    if (favourites.AddJob(&favourite, false) == 0) {
      std::fprintf(stderr, "Cannot add favourite; Error = %u\n", favourites.GetLastErrorCode());
      std::exit(1);
    }
    writer.Written();
  }
  std::printf("%d favourites\n", count);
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

// What the command line asks for.
struct Arguments {
  std::filesystem::path folder;
  long activities = bench::kDefaultActivities;
  Shape shape;
  bool unconvertible = false;
  bool older = false;
  bool addToFolder = false;
  bool help = false;
};

void PrintUsage(std::FILE* to, const char* program) {
  std::fprintf(to,
               "usage: %s [options] <data folder> [activities] [reference items]\n"
               "Writes a store for the benchmarks into the data folder: %d activities and %d reference items\n"
               "unless the counts say otherwise. The folder is made when missing; one that exists must be\n"
               "empty (unless --add-to-folder) and never holds a store already.\n"
               "  --unconvertible   one more activity record of the older format that no conversion can read\n"
               "  --older           every activity in the older format (19 properties, numeric references)\n"
               "  --projects N      that many projects (else what the reference items leave over)\n"
               "  --depth D         the project tree up to D levels deep (else 2)\n"
               "  --rates N         that many hourly rates (else a fifteenth of the reference items)\n"
               "  --exceptions N    that many exceptions to each hourly rate (else 2)\n"
               "  --favourites N    that many favourites in tabs of fifty (else none)\n"
               "  --add-to-folder   write into a folder that holds other files already\n"
               "  -h, --help        show this text and write nothing\n",
               program, bench::kDefaultActivities, bench::kDefaultReferenceItems);
}

// A count: a whole number, not negative, and nothing else.
template <typename Number>
bool ReadCount(const char* text, Number& count) {
  const char* end = text + std::strlen(text);
  Number value = 0;
  const auto [stop, error] = std::from_chars(text, end, value);
  if (error != std::errc() || stop != end || stop == text || value < 0) {
    return false;
  }
  count = value;
  return true;
}

// Reads the command line into the arguments; answers what is wrong with it, empty when nothing.
std::string ReadArguments(int argc, char** argv, Arguments& arguments) {
  Shape& shape = arguments.shape;
  const std::pair<const char*, int*> counts[] = {{"--projects", &shape.projects},     {"--depth", &shape.depth},
                                                 {"--rates", &shape.rates},           {"--exceptions", &shape.exceptions},
                                                 {"--favourites", &shape.favourites}};
  const std::pair<const char*, bool*> switches[] = {{"--unconvertible", &arguments.unconvertible},
                                                    {"--older", &arguments.older},
                                                    {"--add-to-folder", &arguments.addToFolder},
                                                    {"--help", &arguments.help},
                                                    {"-h", &arguments.help}};
  std::vector<const char*> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const auto matches = [&](const auto& option) { return argument == option.first; };
    if (const auto flag = std::find_if(std::begin(switches), std::end(switches), matches); flag != std::end(switches)) {
      *flag->second = true;
    } else if (const auto named = std::find_if(std::begin(counts), std::end(counts), matches);
               named != std::end(counts)) {
      if (i + 1 >= argc || !ReadCount(argv[i + 1], *named->second)) {
        return argument + " wants a count";
      }
      ++i;
    } else if (argument.starts_with('-')) {
      return "unknown option " + argument;
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (positional.empty()) {
    return "no data folder given";
  }
  if (positional.size() > 3) {
    return std::string("one argument too many: ") + positional[3];
  }
  arguments.folder = positional[0];
  if (positional.size() > 1 && !ReadCount(positional[1], arguments.activities)) {
    return std::string("the number of activities is not a count: ") + positional[1];
  }
  if (positional.size() > 2 && !ReadCount(positional[2], shape.items)) {
    return std::string("the number of reference items is not a count: ") + positional[2];
  }
  return {};
}

// Answers what keeps the store from being written into the folder, empty when nothing.
std::string RefuseFolder(const Arguments& arguments) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(arguments.folder, error);
  if (!std::filesystem::exists(status)) {
    return {};
  }
  if (!std::filesystem::is_directory(status)) {
    return arguments.folder.string() + " is not a folder";
  }
  if (std::filesystem::exists(arguments.folder / "objectstore.sqlite3")) {
    return arguments.folder.string() + " already holds a store";
  }
  if (!arguments.addToFolder && !std::filesystem::is_empty(arguments.folder, error)) {
    return arguments.folder.string() + " is not empty (--add-to-folder writes the store beside what it holds)";
  }
  return {};
}

int main(int argc, char** argv) {
  Arguments arguments;
  const std::string wrong = ReadArguments(argc, argv, arguments);
  if (arguments.help) {
    PrintUsage(stdout, argv[0]);
    return 0;
  }
  if (!wrong.empty()) {
    std::fprintf(stderr, "%s\n", wrong.c_str());
    PrintUsage(stderr, argv[0]);
    return 2;
  }
  if (const std::string refused = RefuseFolder(arguments); !refused.empty()) {
    std::fprintf(stderr, "%s\n", refused.c_str());
    PrintUsage(stderr, argv[0]);
    return 2;
  }
  const std::filesystem::path& folder = arguments.folder;
  const Shape& shape = arguments.shape;
  std::filesystem::create_directories(folder);
  setenv("QUELLORAX_HOME", std::filesystem::absolute(folder).c_str(), 1);

  const auto start = std::chrono::steady_clock::now();
  const ReferenceIds ids = GenerateReferenceData(shape);
  GenerateFavourites(shape.favourites, ids);
  const long days = GenerateActivities(arguments.activities, ids, arguments.older);
  if (arguments.unconvertible) {
    AddUnconvertibleRecord(bench::FromTicks(bench::Ticks(FirstDay()) + static_cast<ULONGLONG>(days) * bench::kDay));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%ld activities on %ld days from %d-01-01, %d reference items, in %.1f s\n", arguments.activities, days,
              bench::kFirstYear, shape.items, seconds);
  return 0;
}
