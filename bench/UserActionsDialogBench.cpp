// The user's actions on a large store, each beside the same work done plainly in the same run:
// the activity sheet opened on each of its pages, the projects dialog in either view, the
// favourites dialog in either mode and the hourly-rate dialog (each from its construction to its
// first paint, offscreen), the sheet's project list opened, undo and redo of the commands, and
// the previous and next day.
//   GenerateStore /tmp/qelbench-user 1000000 5000 --projects 30000 --depth 8 --rates 200
//       --exceptions 10 --favourites 500
//   QUELLORAX_HOME=/tmp/qelbench-user UserActionsDialogBench
// The plain sides: bare Qt views of the same texts, found through hash maps and sorted as the
// program sorts them, those texts and sort keys made once before the openings (the baseline) and,
// for the sheet's "Types" page and the projects, favourites and hourly-rate dialogs, made again
// at each opening as well; for the undo and redo, and the days, a durable write, a day search and
// a day read on the plain SQLite table of the same records (bench/baseline).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchStore.h"
#include "BenchTimer.h"
#include "PlainDialogTexts.h"
#include "PlainModels.h"
#include "PlainJobTable.h"
#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/Job.h"
#include "QelCommon/JobListLean.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/RegistryKey.h"
#include "QelCommon/WorkTypeLean.h"
#include "QelDevCommon/DocJobDatabase.h"
#include "app/QelDevDoc.h"
#include "app/QelDevSettings.h"
#include "app/ResourceDefinitions.h"
#include "app/commands/AddQelTypeCommand.h"
#include "app/commands/CreateHourlyRateExceptionCommand.h"
#include "app/commands/DeleteHourlyRateExceptionCommand.h"
#include "app/commands/DeleteQelTypeCommand.h"
#include "app/commands/FavoriteCommands.h"
#include "app/commands/CompositeCommand.h"
#include "app/commands/ModifyHourlyRateExceptionCommand.h"
#include "app/commands/ModifyQelTypeCommand.h"
#include "app/commands/MoveHourlyRateExceptionCommand.h"
#include "app/controls/DropDownListStyle.h"
#include "app/dialogs/DlgSelFavAct.h"
#include "app/dialogs/PropSheetJob.h"
#include "app/referencedata/DlgModHourlyRate.h"
#include "app/referencedata/DlgModProj.h"
#include "framework/core/DocumentView.h"
#include "framework/core/MessageBoxSeam.h"
#include "wince/Time.h"

namespace {

using Clock = std::chrono::steady_clock;

// --- The program's objects on the store ---

class SilentView : public qel::DocumentView {
 public:
  void OnUpdate(CView*, LPARAM, CObject*) override {}
};

struct Program {
  std::unique_ptr<CQelDevSettings> settings;
  std::unique_ptr<CQelDevDoc> doc;
  SilentView view;
  std::unique_ptr<bench::PlainJobTable> plain;
  FILETIME day{};  // a day of the store with activities, shown by the document
};
Program* g_program = nullptr;

// A day in the middle of the store: 1925-01-01 plus a number of days that is not an empty one.
FILETIME MiddleDay(long records) {
  SYSTEMTIME first{};
  first.wYear = bench::kFirstYear;
  first.wMonth = 1;
  first.wDay = 1;
  FILETIME day{};
  SystemTimeToFileTime(&first, &day);
  long days = records / bench::kActivitiesPerDay / 2;
  if (days % bench::kEmptyDayEvery == bench::kEmptyDayEvery - 1) {
    --days;
  }
  return bench::FromTicks(bench::Ticks(day) + static_cast<ULONGLONG>(days) * bench::kDay);
}

std::int64_t Signed(const FILETIME& time) { return static_cast<std::int64_t>(bench::Ticks(time)); }

// --- Opening a window until its first paint ---

// Calls `painted` once the first paint of any widget after its construction is done.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(std::function<void()> painted) : m_painted(std::move(painted)) {
    qApp->installEventFilter(this);
  }
  ~FirstPaint() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (!m_seen && event->type() == QEvent::Paint) {
      m_seen = true;
      QTimer::singleShot(0, qApp, m_painted);
    }
    return false;
  }

 private:
  std::function<void()> m_painted;
  bool m_seen = false;
};

double MicrosecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The windows of a closed dialog are deleted by the next event loop: not inside a measurement.
void DeleteClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The time from a window's construction to its first paint: elapsed and in processor time of
// the thread (the machine may be busy).
struct Opening {
  double elapsed = 0;
  double cpu = 0;
};

class OpeningWatch {
 public:
  OpeningWatch() : m_start(Clock::now()), m_cpuStart(bench::CallTimes::ThreadMicroseconds()) {}
  void Painted() {
    m_opening.elapsed = MicrosecondsSince(m_start);
    m_opening.cpu = bench::CallTimes::ThreadMicroseconds() - m_cpuStart;
  }
  Opening Result() const { return m_opening; }

 private:
  Clock::time_point m_start;
  double m_cpuStart;
  Opening m_opening;
};

void Add(bench::CallTimes& times, const Opening& opening) { times.Add(opening.elapsed, opening.cpu); }

// Opens a program dialog: `open` builds it and runs it modally, ending it through the given
// function, which it receives once the first paint is done.
template <typename Open>
Opening TimeDialog(Open open) {
  OpeningWatch watch;
  open([&](const std::function<void()>& end) {
    return std::make_unique<FirstPaint>([&watch, end] {
      watch.Painted();
      end();
    });
  });
  DeleteClosedWindows();
  return watch.Result();
}

// Shows a bare window that `fill` builds, until its first paint.
Opening TimeBareWindow(const std::function<std::unique_ptr<QWidget>()>& fill) {
  OpeningWatch watch;
  QEventLoop loop;
  FirstPaint paint([&] {
    watch.Painted();
    loop.quit();
  });
  std::unique_ptr<QWidget> window = fill();
  window->resize(480, 640);
  window->show();
  loop.exec();
  window.reset();
  DeleteClosedWindows();
  return watch.Result();
}

// Times the program's window (`program`) and the same work done plainly, once per iteration of
// the benchmark each, in turns (the side that goes first changes from one iteration to the next),
// and reports them: `plain` shows texts and keys made once, before the openings (the fastest
// plain form of the work: counters "plain_…" and "ratio"); `computing`, when given, makes them at
// each opening, as the program does (counters "computing_…" and "computing_ratio").
void OpenSideBySide(benchmark::State& state, const std::function<Opening()>& program,
                    const std::function<Opening()>& plain, const std::function<Opening()>& computing = {}) {
  bench::SideBySide times;
  std::vector<std::pair<bench::CallTimes*, const std::function<Opening()>*>> sides{{&times.First(), &program},
                                                                                    {&times.Second(), &plain}};
  if (computing) {
    sides.emplace_back(&times.Third(), &computing);
  }
  std::size_t turn = 0;
  for (auto _ : state) {
    double programElapsed = 0;
    for (std::size_t i = 0; i < sides.size(); ++i) {
      const auto& [calls, open] = sides[(turn + i) % sides.size()];
      const Opening opened = (*open)();
      Add(*calls, opened);
      if (calls == &times.First()) {
        programElapsed = opened.elapsed;
      }
    }
    ++turn;
    state.SetIterationTime(programElapsed / 1e6);
  }
  times.Report(state, "plain", "computing");
}

// --- The bare windows of the plain sides ---

using bench::DisplayName;
using bench::QtText;

QComboBox* PlainList(const std::shared_ptr<const bench::PlainEntryModel::Entries>& entries) {
  auto* combo = new QComboBox;  // owned by the layout's widget it goes into
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  auto* model = new bench::PlainEntryModel(entries);  // owned by the combo
  model->setParent(combo);
  combo->setModel(model);
  return combo;
}

// The plain "Types" page: the three sorted lists and the persons.
std::unique_ptr<QWidget> PlainTypesPage(const bench::TypesPageTexts& texts) {
  auto page = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(page.get());  // owned by the page
  QComboBox* projects = PlainList(texts.projects);
  for (QComboBox* combo : {PlainList(texts.workTypes), projects, PlainList(texts.collaborationTypes)}) {
    layout->addWidget(combo);
  }
  projects->setCurrentIndex(texts.projectRow);
  layout->addWidget(new QLineEdit(texts.persons));
  return page;
}

// --- The activity sheet ---

void SetDialogValue(LPCWSTR key, LPCWSTR name, DWORD value) {
  CRegistryKey registry(HKEY_LOCAL_MACHINE, key, true, false);
  registry.WriteDword(name, value);
}


const char* const kPageNames[] = {"Heures", "Types", "Commentaire"};

void BM_ActivitySheet(benchmark::State& state) {
  Program& program = *g_program;
  const int page = static_cast<int>(state.range(0));
  state.SetLabel(kPageNames[page]);
  CJobListLean* day = program.doc->GetJobList();
  const auto openSheet = [&] {
    // The sheet opens on the page it was left on.
    SetDialogValue(CPropSheetJob::kKeyPath, u"DefaultTabIndex", static_cast<DWORD>(page));
    return TimeDialog([&](const auto& watch) {
      CJob job(*day->GetAt(0), false);
      CPropSheetJob sheet(program.doc.get(), FALSE, &job, day, 0, program.settings.get(), 0, nullptr,
                          static_cast<UINT>(page));
      const auto paint = watch([&sheet] { sheet.EndDialog(IDCANCEL); });
      sheet.DoModal();
    });
  };
  const CJobLean& job = *day->GetAt(0);
  const auto openPlain = [&](const bench::TypesPageTexts* types) {
    return TimeBareWindow([&] {
      auto tabs = std::make_unique<QTabWidget>();
      if (page == 0) {
        auto times = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(times.get());  // owned by the page
        layout->addWidget(new QDateEdit(QDate(2020, 1, 1)));
        layout->addWidget(new QTimeEdit(QTime(8, 0)));
        layout->addWidget(new QTimeEdit(QTime(9, 0)));
        layout->addWidget(new QLineEdit(QStringLiteral("1:00")));
        tabs->addTab(times.release(), QString::fromLatin1(kPageNames[0]));
      } else if (page == 1) {
        tabs->addTab(PlainTypesPage(types ? *types : bench::MakeTypesPageTexts(*program.settings, job)).release(),
                     QString::fromLatin1(kPageNames[1]));
      } else {
        auto comment = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(comment.get());  // owned by the page
        layout->addWidget(new QLineEdit(QtText(job.GetTitle())));
        layout->addWidget(new QPlainTextEdit(QtText(job.GetComment())));
        tabs->addTab(comment.release(), QString::fromLatin1(kPageNames[2]));
      }
      return tabs;
    });
  };
  openSheet();  // the first opening lays out the templates once
  if (page != 1) {
    OpenSideBySide(state, openSheet, [&] { return openPlain(nullptr); });
    return;
  }
  // The "Types" page's texts and keys made once, or at each opening as the sheet makes them.
  const bench::TypesPageTexts types = bench::MakeTypesPageTexts(*program.settings, job);
  OpenSideBySide(state, openSheet, [&] { return openPlain(&types); }, [&] { return openPlain(nullptr); });
}
BENCHMARK(BM_ActivitySheet)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The project list of the sheet's "Types" page opened (its popup shown, until its first paint):
// the list spells the long names it shows there, beside a bare list of the same texts made
// beforehand, opening below its field with entries of one height as the program's does (opened
// over its field, as the desktop's style has it, a bare list measures every text first).
QComboBox* LargestShownList() {
  QComboBox* largest = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
      if (box->isVisible() && (largest == nullptr || box->count() > largest->count())) {
        largest = box;
      }
    }
  }
  return largest;
}

Opening TimePopup(QComboBox& box) {
  OpeningWatch watch;
  QEventLoop loop;
  FirstPaint paint([&] {
    watch.Painted();
    loop.quit();
  });
  box.showPopup();
  loop.exec();
  box.hidePopup();
  return watch.Result();
}

void BM_ProjectListPopup(benchmark::State& state) {
  Program& program = *g_program;
  CJobListLean* day = program.doc->GetJobList();
  const auto inSheet = [&] {
    SetDialogValue(CPropSheetJob::kKeyPath, u"DefaultTabIndex", static_cast<DWORD>(1));
    Opening popup;
    TimeDialog([&](const auto& watch) {
      CJob job(*day->GetAt(0), false);
      CPropSheetJob sheet(program.doc.get(), FALSE, &job, day, 0, program.settings.get(), 0, nullptr, 1);
      const auto paint = watch([&] {
        popup = TimePopup(*LargestShownList());
        sheet.EndDialog(IDCANCEL);
      });
      sheet.DoModal();
    });
    return popup;
  };
  const bench::TypesPageTexts types = bench::MakeTypesPageTexts(*program.settings, *day->GetAt(0));
  const auto inPlain = [&] {
    std::unique_ptr<QWidget> page = PlainTypesPage(types);
    page->resize(480, 640);
    QEventLoop loop;
    FirstPaint painted([&] { loop.quit(); });
    page->show();
    loop.exec();
    QComboBox& list = *LargestShownList();
    CDropDownListStyle::ApplyTo(list);
    if (auto* view = qobject_cast<QListView*>(list.view())) {
      view->setUniformItemSizes(true);
    }
    const Opening popup = TimePopup(list);
    page.reset();
    DeleteClosedWindows();
    return popup;
  };
  OpenSideBySide(state, inSheet, inPlain);
}
BENCHMARK(BM_ProjectListPopup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// --- The projects dialog ---

// The projects as a bare list (long name and cost centre) or a bare tree (under one expanded top
// item), each in a bare view of a plain model of rows made beforehand.
std::unique_ptr<QWidget> PlainProjectList(const std::shared_ptr<const bench::PlainTableModel::Rows>& rows) {
  auto list = std::make_unique<QTreeView>();
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  auto* model = new bench::PlainTableModel(rows, 2);  // owned by the list
  model->setParent(list.get());
  list->setModel(model);
  return list;
}

std::unique_ptr<QWidget> PlainProjectTree(const std::shared_ptr<const bench::PlainTree>& projects) {
  auto tree = std::make_unique<QTreeView>();
  tree->setHeaderHidden(true);
  tree->setUniformRowHeights(true);
  auto* model = new bench::PlainTreeModel(projects);  // owned by the tree
  model->setParent(tree.get());
  tree->setModel(model);
  tree->expand(model->index(0, 0));
  return tree;
}

void BM_ProjectsDialog(benchmark::State& state) {
  Program& program = *g_program;
  const bool treeView = state.range(0) != 0;
  state.SetLabel(treeView ? "tree view" : "list view");
  SetDialogValue(u"SOFTWARE\\Quellorax\\QelDev\\DlgModProj", u"InitialView", treeView ? 1 : 0);
  const auto openDialog = [&] {
    return TimeDialog([&](const auto& watch) {
      CDlgModProj dialog(program.doc.get(), program.settings.get(), 0, nullptr, nullptr);
      const auto paint = watch([&dialog] { dialog.EndDialog(IDCANCEL); });
      dialog.DoModal();
    });
  };
  openDialog();  // the first opening fits the column widths and stores the layout
  const CQelTypeListLean& projects = *program.settings->GetProjects();
  // The rows made once, or at each opening as the dialog makes them.
  const auto rows = treeView ? nullptr : bench::MakeProjectListRows(projects);
  const auto tree = treeView ? bench::MakeProjectTree(projects) : nullptr;
  const auto openPlain = [&](bool madeOnce) {
    return TimeBareWindow([&]() -> std::unique_ptr<QWidget> {
      if (treeView) {
        return PlainProjectTree(madeOnce ? tree : bench::MakeProjectTree(projects));
      }
      return PlainProjectList(madeOnce ? rows : bench::MakeProjectListRows(projects));
    });
  };
  OpenSideBySide(state, openDialog, [&] { return openPlain(true); }, [&] { return openPlain(false); });
}
BENCHMARK(BM_ProjectsDialog)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// --- The favourites dialog ---

// The favourites as bare tabs and a list of the first tab's titles, below the bare list of the
// projects when the texts hold them.
std::unique_ptr<QWidget> PlainFavourites(const bench::FavouriteTexts& texts) {
  auto window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(window.get());  // owned by the window
  if (texts.projects) {
    layout->addWidget(PlainList(texts.projects));
  }
  auto* tabs = new QTabBar;  // owned by the layout's widget
  for (const QString& name : texts.tabs) {
    tabs->addTab(name);
  }
  auto* list = new QListWidget;
  list->addItems(texts.firstTabTitles);
  layout->addWidget(tabs);
  layout->addWidget(list);
  return window;
}

// The first tab's category shows the current-project row (on 2) or not.
void ShowCurrentProjectRow(const CJobListLean& favourites, bool shown) {
  CStringLean key(u"SOFTWARE\\Quellorax\\QelDev\\DlgSelFavAct");
  SetDialogValue(key.GetBuffer(), u"DefaultTabIndex", 0);
  if (favourites.GetCount() > 0) {
    key.Append(CStringLean(u"\\") + favourites.GetAt(0)->GetCategoryId());
    SetDialogValue(key.GetBuffer(), u"ShowCurrentProject", shown ? 1 : 0);
  }
}

const char* const kFavouriteModes[] = {"pick", "manage", "pick with the current project"};

void BM_FavouritesDialog(benchmark::State& state) {
  Program& program = *g_program;
  const int variant = static_cast<int>(state.range(0));
  const int mode = variant == 1 ? 1 : 0;
  state.SetLabel(kFavouriteModes[variant]);
  ShowCurrentProjectRow(*program.doc->GetFavoritesList(), variant == 2);
  const auto openDialog = [&] {
    return TimeDialog([&](const auto& watch) {
      CDlgSelFavAct dialog(program.doc.get(), mode, program.doc->GetFavoritesList(),
                           program.doc->GetFavoritesDatabase(), program.settings.get(), nullptr);
      const auto paint = watch([&dialog] { dialog.EndDialog(IDCANCEL); });
      dialog.DoModal();
    });
  };
  openDialog();
  // The texts made once, or at each opening as the dialog makes them.
  const CJobListLean& favourites = *program.doc->GetFavoritesList();
  const CQelTypeListLean* projects = variant == 2 ? program.settings->GetProjects() : nullptr;
  const bench::FavouriteTexts texts = bench::MakeFavouriteTexts(favourites, projects);
  OpenSideBySide(
      state, openDialog, [&] { return TimeBareWindow([&] { return PlainFavourites(texts); }); },
      [&] { return TimeBareWindow([&] { return PlainFavourites(bench::MakeFavouriteTexts(favourites, projects)); }); });
  ShowCurrentProjectRow(*program.doc->GetFavoritesList(), false);
}
BENCHMARK(BM_FavouritesDialog)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// --- The hourly-rate dialog ---

// The rates and their exceptions in a bare view of a plain tree made beforehand.
std::unique_ptr<QWidget> PlainRates(const std::shared_ptr<const bench::PlainTree>& rates) {
  auto tree = std::make_unique<QTreeView>();
  tree->setHeaderHidden(true);
  tree->setUniformRowHeights(true);
  auto* model = new bench::PlainTreeModel(rates);  // owned by the tree
  model->setParent(tree.get());
  tree->setModel(model);
  return tree;
}

void BM_HourlyRateDialog(benchmark::State& state) {
  Program& program = *g_program;
  const auto openDialog = [&] {
    return TimeDialog([&](const auto& watch) {
      CDlgModHourlyRate dialog(program.doc.get(), program.settings.get(), nullptr);
      const auto paint = watch([&dialog] { dialog.EndDialog(IDCANCEL); });
      dialog.DoModal();
    });
  };
  openDialog();
  // The texts made once, or at each opening as the dialog makes them.
  const CQelTypeListLean& rates = *program.settings->GetHourlyRates();
  const std::shared_ptr<const bench::PlainTree> tree = bench::MakeRateTree(rates);
  OpenSideBySide(
      state, openDialog, [&] { return TimeBareWindow([&] { return PlainRates(tree); }); },
      [&] { return TimeBareWindow([&] { return PlainRates(bench::MakeRateTree(rates)); }); });
}
BENCHMARK(BM_HourlyRateDialog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// --- Undo and redo ---

// A plain durable write: one row added to the plain table, then taken away again (two calls, each
// measured).
class PlainWrites {
 public:
  explicit PlainWrites(bench::PlainJobTable& table) : m_table(table) {
    m_row.id = "CE-plain-undo";
    m_row.localDay = 0;
    m_row.start = 1;
    m_row.flags = "0001000000000000000";
  }
  void Add(bench::CallTimes& times) {
    times.Start();
    m_row.row = m_table.Insert(m_row);
    times.Stop();
  }
  void Remove(bench::CallTimes& times) {
    times.Start();
    m_table.Delete(m_row.row);
    times.Stop();
  }

 private:
  bench::PlainJobTable& m_table;
  bench::PlainJobTable::Job m_row;
};

struct Step {
  const char* name;
  // Executes the command through the document (recorded in its history); false when refused.
  std::function<bool(Program&)> execute;
};

CHourlyRateLean* FirstRateWithExceptions(Program& program) {
  const CQelTypeListLean& rates = *program.settings->GetHourlyRates();
  for (int i = 0; i < rates.GetCount(); ++i) {
    auto* rate = dynamic_cast<CHourlyRateLean*>(rates.GetAt(i));
    if (rate != nullptr && rate->GetExceptions()->GetCount() >= 2) {
      return rate;
    }
  }
  return nullptr;
}

std::vector<CJobLean*> FirstTabRows(Program& program) {
  CJobListLean& favourites = *program.doc->GetFavoritesList();
  std::vector<CJobLean*> rows;
  for (int i = 0; i < favourites.GetCount(); ++i) {
    if (favourites.GetAt(i)->GetCategoryId() == favourites.GetAt(0)->GetCategoryId()) {
      rows.push_back(favourites.GetAt(i));
    }
  }
  return rows;
}

const std::vector<Step>& Steps() {
  static const std::vector<Step> steps = {
      {"create activity",
       [](Program& program) {
         const int before = program.doc->GetJobList()->GetCount();
         program.doc->OnNewActivity();
         return program.doc->GetJobList()->GetCount() == before + 1;
       }},
      {"delete activity",
       [](Program& program) {
         return program.doc->DeleteActivity(program.doc->GetJobList()->GetAt(1), TRUE, TRUE, 2) != FALSE;
       }},
      {"modify activity",
       [](Program& program) {
         auto copy = std::make_unique<CJob>(*program.doc->GetJobList()->GetAt(1), false);
         copy->SetTitle(u"Modifiée");
         return program.doc->ModifyJob(copy.release(), TRUE, TRUE, TRUE, FALSE) != FALSE;
       }},
      {"add favourite",
       [](Program& program) {
         auto favourite = std::make_unique<CJob>(true);
         favourite->SetTitle(u"Nouveau favori");
         const std::vector<CJobLean*> rows = FirstTabRows(program);
         favourite->SetCategory(rows.front()->GetCategory().GetBuffer());
         return program.doc->ExecuteCommand(qel::MakeAddFavoriteCommand(program.doc->GetFavoritesList(),
                                                                        program.doc->GetFavoritesDatabase(), rows,
                                                                        0, std::move(favourite))) != FALSE;
       }},
      {"delete favourite",
       [](Program& program) {
         return program.doc->ExecuteCommand(qel::MakeDeleteFavoriteCommand(
                    program.doc->GetFavoritesList(), program.doc->GetFavoritesDatabase(), FirstTabRows(program),
                    0)) != FALSE;
       }},
      {"add project",
       [](Program& program) {
         auto project = std::make_unique<CProjectLean>(true);
         project->SetName(CStringLean(u"Nouveau projet"));
         project->SetParentId(program.settings->GetProjects()->GetAt(100)->GetId());
         return program.doc->ExecuteCommand(std::make_unique<CAddQelTypeCommand>(
                    0, program.settings->GetProjects(), program.settings->GetTypeDatabase(), project.release(),
                    TRUE, TRUE)) != FALSE;
       }},
      {"modify project",
       [](Program& program) {
         CQelTypeLean* copy = program.settings->GetProjects()->GetAt(200)->Clone();
         copy->SetName(CStringLean(u"Projet renommé"));
         return program.doc->ExecuteCommand(std::make_unique<CModifyQelTypeCommand>(
                    0, program.settings->GetProjects(), program.settings->GetTypeDatabase(), copy, TRUE, TRUE)) !=
                FALSE;
       }},
      {"delete project",
       [](Program& program) {
         return program.doc->ExecuteCommand(std::make_unique<CDeleteQelTypeCommand>(
                    0, program.settings->GetProjects(), program.settings->GetTypeDatabase(),
                    program.settings->GetProjects()->GetAt(300)->GetId(), TRUE)) != FALSE;
       }},
      {"create exception",
       [](Program& program) {
         CHourlyRateLean* rate = FirstRateWithExceptions(program);
         auto exception = std::make_unique<CHourlyRateExceptionLean>(true);
         exception->SetWeekdayFrom(1);
         exception->SetWeekdayTo(2);
         exception->SetRate(70.0);
         return program.doc->ExecuteCommand(std::make_unique<CCreateHourlyRateExceptionCommand>(
                    program.settings->GetHourlyRates(), rate->GetId(), program.settings->GetTypeDatabase(),
                    exception.release(), TRUE, TRUE)) != FALSE;
       }},
      {"modify exception",
       [](Program& program) {
         CHourlyRateLean* rate = FirstRateWithExceptions(program);
         auto* copy = static_cast<CHourlyRateExceptionLean*>(rate->GetExceptions()->GetAt(0)->Clone());
         copy->SetRate(71.0);
         return program.doc->ExecuteCommand(std::make_unique<CModifyHourlyRateExceptionCommand>(
                    program.settings->GetHourlyRates(), rate->GetId(), program.settings->GetTypeDatabase(), copy,
                    TRUE, TRUE)) != FALSE;
       }},
      {"delete exception",
       [](Program& program) {
         CHourlyRateLean* rate = FirstRateWithExceptions(program);
         return program.doc->ExecuteCommand(std::make_unique<CDeleteHourlyRateExceptionCommand>(
                    program.settings->GetHourlyRates(), rate->GetId(), program.settings->GetTypeDatabase(),
                    rate->GetExceptions()->GetAt(0)->GetId(), TRUE)) != FALSE;
       }},
      {"move exception",
       [](Program& program) {
         CHourlyRateLean* rate = FirstRateWithExceptions(program);
         return program.doc->ExecuteCommand(std::make_unique<CMoveHourlyRateExceptionCommand>(
                    program.settings->GetHourlyRates(), rate->GetId(), program.settings->GetTypeDatabase(), 0,
                    FALSE, TRUE)) != FALSE;
       }},
  };
  return steps;
}

void BM_UndoRedo(benchmark::State& state) {
  Program& program = *g_program;
  const Step& step = Steps()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(step.name);
  program.doc->LoadDay(program.day);
  if (!step.execute(program)) {
    state.SkipWithError("the command was refused");
    return;
  }
  bench::SideBySide undo;
  bench::SideBySide redo;
  PlainWrites plain(*program.plain);
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    undo.First().Start();
    program.doc->OnUndo();
    undo.First().Stop();
    redo.First().Start();
    program.doc->OnRedo();
    redo.First().Stop();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    plain.Add(undo.Second());
    plain.Remove(redo.Second());
  }
  if (!program.doc->GetHistory().CanUndo() || program.doc->GetHistory().CanRedo()) {
    state.SkipWithError("an undo or a redo was refused");
    return;
  }
  redo.Report(state, "plain_write");
  state.counters["redo_median_us"] = state.counters["median_us"];
  state.counters["redo_ratio"] = state.counters["ratio"];
  undo.Report(state, "plain_write");
  state.counters["undo_median_us"] = state.counters["median_us"];
  state.counters["undo_ratio"] = state.counters["ratio"];
  for (const char* name : {"median_us", "p90_us", "max_us", "ratio"}) {
    state.counters.erase(name);
  }
}
BENCHMARK(BM_UndoRedo)
    ->DenseRange(0, 11)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// --- The previous and the next day ---

void BM_PreviousNextDay(benchmark::State& state) {
  Program& program = *g_program;
  program.doc->LoadDay(program.day);
  bench::SideBySide times;
  bool back = true;
  for (auto _ : state) {
    times.First().Start();
    if (back) {
      program.doc->GoToPreviousDay();
    } else {
      program.doc->GoToNextDay();
    }
    times.First().Stop();
    const std::int64_t shown = Signed(program.day);
    times.Second().Start();
    const auto found = back ? program.plain->FirstOfPreviousDay(shown) : program.plain->FirstOfNextDay(shown);
    if (found) {
      benchmark::DoNotOptimize(program.plain->ReadDay(found->localDay));
    }
    times.Second().Stop();
    back = !back;
  }
  times.Report(state, "plain");
}
BENCHMARK(BM_PreviousNextDay)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  const char* home = std::getenv("QUELLORAX_HOME");
  if (home == nullptr || !std::filesystem::exists(std::filesystem::path(home) / "objectstore.sqlite3")) {
    std::fprintf(stderr, "QUELLORAX_HOME holds no store: run GenerateStore <folder> and set QUELLORAX_HOME\n");
    return 1;
  }
  QApplication app(argc, argv);
  qel::ResourceDefinitions::RegisterProgramResources();
  // Every question is answered yes (adding to a day that is not today).
  qel::MessageBoxSeam answers;
  answers.SetResponder([](const qel::MessageBoxSeam::Call&) { return IDYES; });
  Program program;
  const Clock::time_point start = Clock::now();
  program.settings = std::make_unique<CQelDevSettings>();
  program.doc = std::make_unique<CQelDevDoc>(program.settings.get());
  program.doc->AddView(&program.view);
  if (!program.doc->OnNewDocument()) {
    std::fprintf(stderr, "the document cannot be opened\n");
    return 1;
  }
  const long records = program.doc->GetJobDatabase()->GetRecordCount();
  program.day = MiddleDay(records);
  program.doc->LoadDay(program.day);
  std::printf("%ld activities, %d projects, %d favourites, %d hourly rates; opened in %.1f s\n", records,
              program.settings->GetProjects()->GetCount(), program.doc->GetFavoritesList()->GetCount(),
              program.settings->GetHourlyRates()->GetCount(), MicrosecondsSince(start) / 1e6);
  program.plain = std::make_unique<bench::PlainJobTable>(std::filesystem::path(home) / "plainjobs.sqlite3");
  if (program.plain->RowCount() != records) {
    std::fprintf(stderr, "Copying the %ld records of the store into the plain table...\n", records);
    program.plain->CopyFrom(program.doc->GetJobDatabase()->GetHandle());
  }
  g_program = &program;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_program = nullptr;
  return 0;
}
