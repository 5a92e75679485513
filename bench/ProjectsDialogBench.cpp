// Opening the projects dialog in its tree view on 5,000 projects up to 8 levels deep, from the
// dialog's construction to its first paint (offscreen), beside the same 5,000 items in a bare
// QTreeView over a plain tree model made once before the openings (the fastest plain form, the
// baseline) and in a bare QTreeWidget filled with them at each opening (an item object per row),
// each from its construction to its first paint, in the same run. Needs no store: the projects
// are made in memory in a temporary data folder.
//   ProjectsDialogBench
// The three are opened in turn, 40 times; the counters and the last lines give the medians and
// the dialog's ratios to each bare tree (the target: at most 3 times the plain tree).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchTimer.h"
#include "PlainModels.h"
#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/RegistryKey.h"
#include "app/QelDevSettings.h"
#include "app/ResourceDefinitions.h"
#include "app/commands/CommandSink.h"
#include "app/referencedata/DlgModProj.h"
#include "framework/TreeView.h"

namespace {

constexpr int kProjects = 5000;
constexpr int kTopLevel = 40;
constexpr int kMaxDepth = 8;

struct ProjectShape {
  std::u16string id;
  std::u16string name;
  int parent;  // index in the shapes, -1 for a top-level project
  int depth;
};

// A fixed pseudo-random tree: each project below the first ones hangs under an earlier one
// that is less than kMaxDepth deep; the names are scattered so that sorting has work to do.
std::vector<ProjectShape> MakeProjects() {
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  std::vector<ProjectShape> shapes;
  for (int index = 0; index < kProjects; ++index) {
    ProjectShape shape;
    shape.id = u"CE-b-" + QString::number(index).toStdU16String();
    shape.name = u"Projet " + QString::number(next() % 100000).rightJustified(5, QLatin1Char('0')).toStdU16String();
    shape.parent = -1;
    shape.depth = 1;
    if (index >= kTopLevel) {
      int parent = static_cast<int>(next() % static_cast<std::uint32_t>(index));
      while (shapes[static_cast<std::size_t>(parent)].depth >= kMaxDepth) {
        parent = static_cast<int>(next() % static_cast<std::uint32_t>(index));
      }
      shape.parent = parent;
      shape.depth = shapes[static_cast<std::size_t>(parent)].depth + 1;
    }
    shapes.push_back(shape);
  }
  return shapes;
}

// The model list's order: shuffled, so that children often come before their parents.
std::vector<int> ShuffledOrder() {
  std::vector<int> order(kProjects);
  for (int index = 0; index < kProjects; ++index) {
    order[static_cast<std::size_t>(index)] = index;
  }
  std::uint32_t seed = 777;
  for (int index = kProjects - 1; index > 0; --index) {
    seed = seed * 1664525u + 1013904223u;
    std::swap(order[static_cast<std::size_t>(index)], order[(seed >> 8) % static_cast<std::uint32_t>(index + 1)]);
  }
  return order;
}

class NoSink : public CCommandSink {
 public:
  BOOL ExecuteCommand(std::unique_ptr<CCommand>) override { return FALSE; }
};

// Reports the first paint of a tree view's viewport, once its painting is done.
class FirstTreePaint : public QObject {
 public:
  explicit FirstTreePaint(std::function<void()> painted) : m_painted(std::move(painted)) {
    qApp->installEventFilter(this);
  }
  ~FirstTreePaint() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!m_seen && event->type() == QEvent::Paint && qobject_cast<QTreeView*>(watched->parent()) != nullptr) {
      m_seen = true;
      // Runs once the paint that is starting now is done.
      QTimer::singleShot(0, qApp, m_painted);
    }
    return false;
  }

 private:
  std::function<void()> m_painted;
  bool m_seen = false;
};

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The processor time of this thread: everything of an offscreen window happens on it, and it
// does not count the time the machine gave to other programs.
double ThreadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Timing {
  double wall = 0;
  double cpu = 0;
};

struct Samples {
  std::vector<double> values;
  double Median() {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
  }
};

Samples g_dialog;
Samples g_plain;
Samples g_widget;
Samples g_dialogCpu;
Samples g_plainCpu;
Samples g_widgetCpu;
std::unique_ptr<CQelDevSettings> g_settings;
std::vector<ProjectShape> g_shapes;

void FillSettings() {
  g_shapes = MakeProjects();
  g_settings = std::make_unique<CQelDevSettings>();
  CQelTypeListLean* projects = g_settings->GetProjects();
  for (int index : ShuffledOrder()) {
    const ProjectShape& shape = g_shapes[static_cast<std::size_t>(index)];
    auto* project = new CProjectLean(false);
    project->SetId(CStringLean(shape.id.c_str()));
    project->SetName(CStringLean(shape.name.c_str()));
    if (shape.parent >= 0) {
      project->SetParentId(CStringLean(g_shapes[static_cast<std::size_t>(shape.parent)].id.c_str()));
    }
    project->SetModified(false);
    projects->AddType(project);
  }
  // The dialog opens on its tree view.
  CRegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax\\QelDev\\DlgModProj", true, false);
  key.WriteDword(u"InitialView", 1);
}

// One opening of the dialog.
Timing OpenDialog() {
  NoSink sink;
  const Clock::time_point start = Clock::now();
  const double cpuStart = ThreadMilliseconds();
  Timing elapsed;
  CDlgModProj dialog(&sink, g_settings.get(), 0, nullptr, nullptr);
  FirstTreePaint paint([&] {
    elapsed = Timing{Milliseconds(start), ThreadMilliseconds() - cpuStart};
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
  return elapsed;
}

// The windows of a closed dialog are deleted later, by the next event loop: not inside the
// next measurement.
void DeleteClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The same items in a bare tree: the root, every project under its parent (parents first,
// siblings in name order), the root open.
struct BareOrder {
  std::vector<int> order;  // parents before their children
};

BareOrder MakeBareOrder() {
  BareOrder bare;
  std::vector<int> indices(g_shapes.size());
  for (std::size_t index = 0; index < indices.size(); ++index) {
    indices[index] = static_cast<int>(index);
  }
  std::stable_sort(indices.begin(), indices.end(), [](int a, int b) {
    const ProjectShape& first = g_shapes[static_cast<std::size_t>(a)];
    const ProjectShape& second = g_shapes[static_cast<std::size_t>(b)];
    return first.depth != second.depth ? first.depth < second.depth : first.name < second.name;
  });
  bare.order = indices;
  return bare;
}

// The plain tree of the items, made once.
std::shared_ptr<const bench::PlainTree> MakePlainTree(const BareOrder& bare) {
  auto tree = std::make_shared<bench::PlainTree>();
  const int root = tree->Add(QStringLiteral("Projets"), bench::PlainTree::kNone);
  std::vector<int> nodes(g_shapes.size(), bench::PlainTree::kNone);
  for (int index : bare.order) {
    const ProjectShape& shape = g_shapes[static_cast<std::size_t>(index)];
    nodes[static_cast<std::size_t>(index)] = tree->Add(
        QString::fromStdU16String(shape.name), shape.parent >= 0 ? nodes[static_cast<std::size_t>(shape.parent)] : root);
  }
  return tree;
}

// Shows the tree until its first paint.
Timing ShowUntilPainted(QTreeView& tree, Clock::time_point start, double cpuStart) {
  Timing elapsed;
  QEventLoop loop;
  FirstTreePaint paint([&] {
    elapsed = Timing{Milliseconds(start), ThreadMilliseconds() - cpuStart};
    loop.quit();
  });
  tree.resize(320, 360);
  tree.show();
  loop.exec();
  return elapsed;
}

Timing OpenPlainTree(const std::shared_ptr<const bench::PlainTree>& projects) {
  const Clock::time_point start = Clock::now();
  const double cpuStart = ThreadMilliseconds();
  bench::PlainTreeModel model(projects);  // outlives the view
  QTreeView tree;
  tree.setHeaderHidden(true);
  tree.setUniformRowHeights(true);
  tree.setModel(&model);
  tree.expand(model.index(0, 0));
  return ShowUntilPainted(tree, start, cpuStart);
}

Timing OpenTreeWidget(const BareOrder& bare) {
  const Clock::time_point start = Clock::now();
  const double cpuStart = ThreadMilliseconds();
  QTreeWidget tree;
  tree.setHeaderHidden(true);
  auto* root = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Projets")});  // owned by the tree
  std::vector<QTreeWidgetItem*> items(g_shapes.size(), nullptr);
  for (int index : bare.order) {
    const ProjectShape& shape = g_shapes[static_cast<std::size_t>(index)];
    QTreeWidgetItem* parent = shape.parent >= 0 ? items[static_cast<std::size_t>(shape.parent)] : root;
    auto* item = new QTreeWidgetItem(parent, QStringList{QString::fromStdU16String(shape.name)});  // owned by parent
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<qulonglong>(index)));
    items[static_cast<std::size_t>(index)] = item;
  }
  root->setExpanded(true);
  return ShowUntilPainted(tree, start, cpuStart);
}

// The three are opened in turn, the one that goes first changing from one iteration to the next,
// so that all meet the same load of the machine.
void BM_ProjectsDialogTreeViewBesideBareTree(benchmark::State& state) {
  const BareOrder bare = MakeBareOrder();
  const std::shared_ptr<const bench::PlainTree> plain = MakePlainTree(bare);
  OpenDialog();  // the first opening fits the column widths and stores the layout
  DeleteClosedWindows();
  OpenTreeWidget(bare);
  OpenPlainTree(plain);
  const std::function<void()> sides[] = {
      [&] {
        const Timing dialog = OpenDialog();
        DeleteClosedWindows();
        g_dialog.values.push_back(dialog.wall);
        g_dialogCpu.values.push_back(dialog.cpu);
      },
      [&] {
        const Timing tree = OpenPlainTree(plain);
        g_plain.values.push_back(tree.wall);
        g_plainCpu.values.push_back(tree.cpu);
      },
      [&] {
        const Timing tree = OpenTreeWidget(bare);
        g_widget.values.push_back(tree.wall);
        g_widgetCpu.values.push_back(tree.cpu);
      }};
  std::size_t turn = 0;
  for (auto _ : state) {
    for (std::size_t side = 0; side < std::size(sides); ++side) {
      sides[(turn + side) % std::size(sides)]();
    }
    ++turn;
    state.SetIterationTime(g_dialog.values.back() / 1000.0);
  }
  state.counters["dialog_median_ms"] = g_dialog.Median();
  state.counters["plain_median_ms"] = g_plain.Median();
  state.counters["tree_widget_median_ms"] = g_widget.Median();
  state.counters["ratio"] = g_dialog.Median() / g_plain.Median();
  state.counters["cpu_ratio"] = g_dialogCpu.Median() / g_plainCpu.Median();
  state.counters["tree_widget_ratio"] = g_dialog.Median() / g_widget.Median();
  state.counters["tree_widget_cpu_ratio"] = g_dialogCpu.Median() / g_widgetCpu.Median();
}
BENCHMARK(BM_ProjectsDialogTreeViewBesideBareTree)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  std::string folder = (std::filesystem::temp_directory_path() / "qel-bench-projects-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    std::fprintf(stderr, "cannot make a temporary data folder\n");
    return 1;
  }
  setenv("QUELLORAX_HOME", folder.c_str(), 1);
  int result = 0;
  {
    QApplication app(argc, argv);
    qel::ResourceDefinitions::RegisterProgramResources();
    FillSettings();
    int depth = 0;
    for (const ProjectShape& shape : g_shapes) {
      depth = std::max(depth, shape.depth);
    }
    std::printf("%d projects, %d levels deep\n", kProjects, depth);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_plain.Median() > 0 && g_widget.Median() > 0) {
      std::printf("elapsed: dialog %.1f ms, plain tree %.1f ms, tree widget %.1f ms: %.2f times the plain tree, "
                  "%.2f times the tree widget\n",
                  g_dialog.Median(), g_plain.Median(), g_widget.Median(), g_dialog.Median() / g_plain.Median(),
                  g_dialog.Median() / g_widget.Median());
      std::printf("processor time: dialog %.1f ms, plain tree %.1f ms, tree widget %.1f ms: %.2f times the plain "
                  "tree, %.2f times the tree widget\n",
                  g_dialogCpu.Median(), g_plainCpu.Median(), g_widgetCpu.Median(),
                  g_dialogCpu.Median() / g_plainCpu.Median(), g_dialogCpu.Median() / g_widgetCpu.Median());
    }
    g_settings.reset();
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return result;
}
