// The start of the program on a large store beside the start of a bare Qt window and of a plain
// one: the time from starting a process to the first paint of the day view (the program, on the
// store of QUELLORAX_HOME), of an empty window (bare) or of a plain Qt window with the day view's
// widgets and texts (plain), each start a new process, and the medians.
//   QUELLORAX_HOME=/tmp/qelbench StartupBench [starts, 5 by default]
// Each kind of start is made once before the timed ones, so that both find the files in the
// system's cache; the program's first start ends as the user ends it (its window closed), the
// timed ones at once after their first paint. The program is timed twice: as it starts after
// such an end, and on a store not known sound (its mark taken away before each start, as after a
// crash), where the start reads every page of the store. The windows are those of QT_QPA_PLATFORM (offscreen when it is not set); the
// program's window class is published in a runtime folder of the benchmark's own, so that a
// program running elsewhere does not take the start for a second instance.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/QelDevApp.h"
#include "app/QelDevView.h"
#include "framework/Wnd.h"
#include "wince/SoundFileMark.h"

extern char** environ;

namespace {

constexpr const char* kProgramMode = "--start-program";
constexpr const char* kClosedProgramMode = "--start-program-and-close";
constexpr const char* kBareMode = "--start-bare";
constexpr const char* kPlainMode = "--start-plain";
constexpr char kPaintedMarker = 'P';
constexpr int kDefaultStarts = 5;

// Writes the marker on standard output once a widget that `watched` accepts has been painted,
// then ends the process at once: nothing of the program's exit runs or writes. With `close`, the
// window is closed instead, as the user ends the program, and the program's exit runs.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(std::function<bool(QWidget*)> watched, bool close = false)
      : watched_(std::move(watched)), close_(close) {}

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_ && object->isWidgetType() &&
        watched_(static_cast<QWidget*>(object))) {
      seen_ = true;
      // After the paint itself.
      QTimer::singleShot(0, [close = close_] {
        std::fputc(kPaintedMarker, stdout);
        std::fflush(stdout);
        if (!close) {
          std::_Exit(0);
        }
        AfxGetMainWnd()->PostMessage(WM_CLOSE, 0, 0);
      });
    }
    return false;
  }

 private:
  std::function<bool(QWidget*)> watched_;
  bool close_;
  bool seen_ = false;
};

bool InDayView(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (dynamic_cast<CQelDevView*>(CWnd::FromWidget(w))) {
      return true;
    }
  }
  return false;
}

int StartProgram(int argc, char** argv, bool close) {
  // The application object comes first, as the program's own is made before its main(): its
  // constructor sets up the heap before any thread (the window system's among them) allocates.
  CQelDevApp app;
  // The framework makes the QApplication, as in the program (the application's work ahead of the
  // window system runs meanwhile); the watcher is installed as it is made.
  static FirstPaint* watcher = nullptr;
  FirstPaint watching(InDayView, close);
  watcher = &watching;
  qAddPreRoutine([] { QCoreApplication::instance()->installEventFilter(watcher); });
  return AfxWinMain(argc, argv);
}

int StartBare(int argc, char** argv) {
  QApplication qtApp(argc, argv);
  QWidget window;
  FirstPaint watcher([&](QWidget* widget) { return widget == &window; });
  qtApp.installEventFilter(&watcher);
  window.resize(480, 640);
  window.show();
  return qtApp.exec();
}

// The plain window's parts: the day view's widgets made of plain Qt widgets, their texts made
// once, reading nothing.

// A menu bar whose menu holds as many entries as the program's.
void AddPlainMenu(QMainWindow& window) {
  QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Menu"));
  constexpr int kSubmenus = 6;
  constexpr int kEntriesEach = 6;
  for (int submenu = 0; submenu < kSubmenus; ++submenu) {
    QMenu* popup = menu->addMenu(QStringLiteral("Sous-menu %1").arg(submenu + 1));
    for (int entry = 0; entry < kEntriesEach; ++entry) {
      popup->addAction(QStringLiteral("Commande %1").arg(entry + 1));
    }
  }
}

// The list with the program's nineteen columns, of which the three shown by default are shown.
QTreeView* PlainDayList() {
  auto* list = new QTreeView;
  auto* model = new QStandardItemModel(0, 19, list);
  model->setHorizontalHeaderLabels({u"Début"_qs, u"Fin"_qs, u"Durée"_qs, u"Type"_qs, u"Projet"_qs,
                                    u"Centre de coûts"_qs, u"Commentaire du projet"_qs, u"Nom long"_qs,
                                    u"Collaboration"_qs, u"Commentaire"_qs, u"Drapeau 1"_qs, u"Drapeau 2"_qs,
                                    u"Titre"_qs, u"Personnes"_qs, u"Modifiée"_qs, u"Système source"_qs,
                                    u"Projet racine"_qs, u"Centre racine"_qs, u"Commentaire racine"_qs});
  list->setModel(model);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  constexpr int kShown[] = {0, 1, 12};
  for (int column = 0; column < model->columnCount(); ++column) {
    list->setColumnHidden(column, std::find(std::begin(kShown), std::end(kShown), column) == std::end(kShown));
  }
  list->setColumnWidth(0, 50);
  list->setColumnWidth(1, 50);
  list->setColumnWidth(12, 110);
  return list;
}

// The day's title in bold, the list and the total line.
QWidget* PlainDayContent() {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* title = new QLabel(QLocale(QLocale::French).toString(QDate::currentDate(), u"dddd d MMMM yyyy"_qs));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  layout->addWidget(title);
  layout->addWidget(PlainDayList());
  layout->addWidget(new QLabel(u"Total: 0:00"_qs));
  return content;
}

// The nine toolbar buttons shown by default, in their groups, with the program's own icons.
void AddPlainToolbar(QMainWindow& window) {
  auto* toolbar = new QToolBar;
  toolbar->setIconSize(QSize(16, 16));
  window.addToolBar(Qt::BottomToolBarArea, toolbar);
  const char* const icons[] = {"starred", nullptr, "go-previous", "x-office-calendar", "go-next", nullptr,
                               "user-trash", nullptr, "edit-undo", "edit-redo", nullptr,
                               "media-playback-start", "document-properties"};
  for (const char* icon : icons) {
    if (icon == nullptr) {
      toolbar->addSeparator();
    } else {
      toolbar->addAction(QIcon(u":/qel/icons/%1-symbolic.svg"_qs.arg(QLatin1String(icon))), QString());
    }
  }
}

// What Qt itself needs to show the program's empty day.
std::unique_ptr<QMainWindow> PlainDayWindow() {
  auto window = std::make_unique<QMainWindow>();
  window->setWindowTitle(QStringLiteral("Quellorax"));
  AddPlainMenu(*window);
  window->setCentralWidget(PlainDayContent());
  AddPlainToolbar(*window);
  window->resize(480, 640);
  return window;
}

int StartPlain(int argc, char** argv) {
  QApplication qtApp(argc, argv);
  const std::unique_ptr<QMainWindow> window = PlainDayWindow();
  QWidget* content = window->centralWidget();
  FirstPaint watcher([content](QWidget* widget) { return widget == content || content->isAncestorOf(widget); });
  qtApp.installEventFilter(&watcher);
  window->show();
  return qtApp.exec();
}

// Starts this program in `mode` and waits for its marker: the milliseconds it took, or a
// negative number when the start did not paint.
double TimedStart(const char* self, const char* mode) {
  int output[2];
  if (pipe(output) != 0) {
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  // The window system's remarks of every start would drown the figures.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char* const arguments[] = {const_cast<char*>(self), const_cast<char*>(mode), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, self, &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  char marker = 0;
  const bool painted = spawned == 0 && read(output[0], &marker, 1) == 1 && marker == kPaintedMarker;
  const auto end = std::chrono::steady_clock::now();
  close(output[0]);
  if (spawned == 0) {
    int status = 0;
    waitpid(child, &status, 0);
  }
  return painted ? std::chrono::duration<double, std::milli>(end - start).count() : -1;
}

struct Figures {
  double median = 0;
  double least = 0;
  double most = 0;
};

// The first start fills the system's cache (and ends as `warmUpMode` ends); `beforeEach` runs
// before each timed start.
bool Measure(const char* self, const char* mode, const char* warmUpMode, int starts, Figures& figures,
             const std::function<void()>& beforeEach = [] {}) {
  if (TimedStart(self, warmUpMode) < 0) {
    return false;
  }
  std::vector<double> times;
  for (int i = 0; i < starts; ++i) {
    beforeEach();
    const double ms = TimedStart(self, mode);
    if (ms < 0) {
      return false;
    }
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  figures = {times[times.size() / 2], times.front(), times.back()};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], kProgramMode) == 0 || std::strcmp(argv[1], kClosedProgramMode) == 0)) {
    return StartProgram(argc, argv, std::strcmp(argv[1], kClosedProgramMode) == 0);
  }
  if (argc > 1 && std::strcmp(argv[1], kBareMode) == 0) {
    return StartBare(argc, argv);
  }
  if (argc > 1 && std::strcmp(argv[1], kPlainMode) == 0) {
    return StartPlain(argc, argv);
  }
  const char* home = std::getenv("QUELLORAX_HOME");
  if (!home || !std::filesystem::exists(std::filesystem::path(home) / "objectstore.sqlite3")) {
    std::fprintf(stderr, "QUELLORAX_HOME holds no store: run GenerateStore <folder> and set QUELLORAX_HOME\n");
    return 2;
  }
  const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultStarts;
  setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen", 1);
  char runtime[] = "/tmp/qel-startup-XXXXXX";  // made with mode 0700
  if (!mkdtemp(runtime)) {
    std::perror("mkdtemp");
    return 1;
  }
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();

  Figures bare;
  Figures plain;
  Figures program;
  Figures unmarked;
  const std::filesystem::path store = std::filesystem::path(home) / "objectstore.sqlite3";
  const bool measured =
      Measure(self.c_str(), kBareMode, kBareMode, starts, bare) &&
      Measure(self.c_str(), kPlainMode, kPlainMode, starts, plain) &&
      Measure(self.c_str(), kProgramMode, kClosedProgramMode, starts, program) &&
      Measure(self.c_str(), kProgramMode, kClosedProgramMode, starts, unmarked,
              [&store] { std::filesystem::remove(qel::SoundFileMark::MarkFile(store)); });
  std::filesystem::remove_all(runtime);
  if (!measured) {
    std::fprintf(stderr, "a start did not paint its window (start %s %s to see why)\n", self.c_str(), kProgramMode);
    return 1;
  }
  std::printf("start to first paint, median of %d starts (least, most):\n", starts);
  std::printf("  bare Qt window:               %8.1f ms (%.1f, %.1f)\n", bare.median, bare.least, bare.most);
  std::printf("  plain Qt window, the day view's widgets: %8.1f ms (%.1f, %.1f), ratio to bare %.2f\n",
              plain.median, plain.least, plain.most, plain.median / bare.median);
  std::printf("  program, day view on %s: %8.1f ms (%.1f, %.1f)\n", home, program.median, program.least,
              program.most);
  std::printf("  ratio: %.2f (to the plain window %.2f)\n", program.median / bare.median,
              program.median / plain.median);
  std::printf("  program, the store not known sound (after a crash or a change by another program):\n"
              "                                %8.1f ms (%.1f, %.1f), ratio %.2f\n",
              unmarked.median, unmarked.least, unmarked.most, unmarked.median / bare.median);
  return 0;
}
