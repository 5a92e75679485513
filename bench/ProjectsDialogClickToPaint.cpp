// The real program's projects dialog, from the click on its menu entry to its first paint on the
// screen, in the list view and in the tree view: the program starts on the store of
// QUELLORAX_HOME (a copy: the program writes into it) on the screen of DISPLAY, which should be
// a virtual one with its window manager, as the screen tests have it:
//   GenerateStore /tmp/qelbench-user 1000000 5000 --projects 30000 --depth 8 --rates 200
//       --exceptions 10 --favourites 500
//   xvfb-run -a -s "-screen 0 1280x1024x24" sh -c 'openbox & sleep 1;
//       QUELLORAX_HOME=/tmp/qelbench-user ProjectsDialogClickToPaint 7'
// Once the day view has painted and the program is idle, the menu "Menu" and the submenu that
// holds "Gestion des projets..." are opened, and a click (a press and a release of the mouse on
// the entry) opens the dialog; the time runs from the press to the end of the dialog's first
// paint, the picture handed to the window system and the window system synchronised. The dialog
// is then closed and opened again, as many times as the argument says (7 by default) for each
// view, and the medians are reported with the first opening apart: the first one after the
// start also lays out the dialog for the first time (the projects' long names and their order
// are made in the program's idle time after its first paint). With a
// folder as second argument, the first opening of each view is also pictured there.

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "QelCommon/RegistryKey.h"
#include "app/DayViewDialogCommands.h"
#include "app/QelDevApp.h"
#include "app/QelDevView.h"
#include "app/referencedata/DlgModProj.h"
#include "framework/FrameWnd.h"
#include "framework/WinApp.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultOpenings = 7;
constexpr int kSettleMs = 300;  // the program's idle time before each click
constexpr WCHAR kDialogKey[] = u"SOFTWARE\\Quellorax\\QelDev\\DlgModProj";

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool InDayView(QWidget* widget) {
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (dynamic_cast<CQelDevView*>(CWnd::FromWidget(w)) != nullptr) {
      return true;
    }
  }
  return false;
}

CDlgModProj* ProjectsDialogOf(QWidget* widget) {
  return widget != nullptr ? dynamic_cast<CDlgModProj*>(CWnd::FromWidget(widget->window())) : nullptr;
}

// The menus from the menu bar's first popup down to the one that holds the command's entry,
// and the entry; empty when the menu bar has no such entry.
std::vector<QMenu*> MenusTo(QMenu* menu, UINT command, QAction*& entry) {
  for (QAction* action : menu->actions()) {
    if (action->menu() != nullptr) {
      std::vector<QMenu*> below = MenusTo(action->menu(), command, entry);
      if (!below.empty()) {
        below.insert(below.begin(), menu);
        return below;
      }
    } else if (!action->isSeparator() && action->data().toUInt() == command) {
      entry = action;
      return {menu};
    }
  }
  return {};
}

void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& at) {
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Drives the program: waits for the day view, then opens and closes the dialog, timing each
// opening, and ends the program when every opening is done.
class Driver : public QObject {
 public:
  Driver(int openings, QString pictures) : m_openings(openings), m_pictures(std::move(pictures)) {}

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Paint || !object->isWidgetType()) {
      return false;
    }
    auto* widget = static_cast<QWidget*>(object);
    if (!m_started && InDayView(widget)) {
      m_started = true;
      QTimer::singleShot(kSettleMs, this, [this] { Next(); });
    } else if (m_clicked && !m_painted && ProjectsDialogOf(widget) != nullptr) {
      m_painted = true;
      QTimer::singleShot(0, this, [this, widget] { Painted(widget); });
    }
    return false;
  }

 private:
  struct View {
    const char* name;
    DWORD initialView;
    std::vector<double> times;
  };

  void Next() {
    View& view = m_views[m_view];
    if (static_cast<int>(view.times.size()) == m_openings + 1) {
      if (++m_view == std::size(m_views)) {
        Report();
        AfxGetMainWnd()->PostMessage(WM_CLOSE, 0, 0);
        return;
      }
    }
    Click();
  }

  void Click() {
    CRegistryKey key(HKEY_LOCAL_MACHINE, kDialogKey, true, false);
    key.WriteDword(u"InitialView", m_views[m_view].initialView);
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    QMenuBar* bar = frame != nullptr ? frame->GetMainWindow()->menuBar() : nullptr;
    QAction* entry = nullptr;
    const std::vector<QMenu*> menus = bar != nullptr && !bar->actions().isEmpty() && bar->actions().front()->menu()
                                          ? MenusTo(bar->actions().front()->menu(), CDayViewDialogCommands::kIdManageProjects, entry)
                                          : std::vector<QMenu*>();
    if (menus.empty()) {
      std::fprintf(stderr, "the menu bar has no entry \"Gestion des projets...\"\n");
      QApplication::exit(1);
      return;
    }
    // The menus opened one beside the other, as the user opens them.
    QPoint at = bar->mapToGlobal(QPoint(0, bar->height()));
    for (QMenu* menu : menus) {
      menu->popup(at);
      at = menu->geometry().topRight();
    }
    QTimer::singleShot(kSettleMs, this, [this, menu = menus.back(), entry] {
      const QPoint point = menu->actionGeometry(entry).center();
      m_clicked = true;
      m_painted = false;
      m_click = Clock::now();
      SendMouse(menu, QEvent::MouseButtonPress, point);
      SendMouse(menu, QEvent::MouseButtonRelease, point);  // runs the dialog until it is closed
      m_clicked = false;
      QTimer::singleShot(kSettleMs, this, [this] { Next(); });
    });
  }

  void Painted(QWidget* widget) {
    // The picture is with the window system once it has answered.
    QGuiApplication::sync();
    View& view = m_views[m_view];
    view.times.push_back(MillisecondsSince(m_click));
    if (view.times.size() == 1 && !m_pictures.isEmpty()) {
      widget->window()->grab().save(m_pictures + QStringLiteral("/projects-") + QString::number(m_view) +
                                    QStringLiteral(".png"));
    }
    if (CDlgModProj* dialog = ProjectsDialogOf(widget)) {
      dialog->EndDialog(IDCANCEL);
    }
  }

  void Report() const {
    std::printf("%-10s %10s %14s %10s %10s\n", "view", "first (ms)", "median (ms)", "least", "most");
    for (const View& view : m_views) {
      const std::vector<double> later(view.times.begin() + 1, view.times.end());
      std::printf("%-10s %10.1f %14.1f %10.1f %10.1f\n", view.name, view.times.front(), Median(later),
                  *std::min_element(later.begin(), later.end()), *std::max_element(later.begin(), later.end()));
    }
    std::fflush(stdout);
  }

  int m_openings;
  QString m_pictures;
  View m_views[2] = {{"list view", 0, {}}, {"tree view", 1, {}}};
  std::size_t m_view = 0;
  bool m_started = false;
  bool m_clicked = false;
  bool m_painted = false;
  Clock::time_point m_click;
};

}  // namespace

int main(int argc, char** argv) {
  const char* home = std::getenv("QUELLORAX_HOME");
  if (home == nullptr || !std::filesystem::exists(std::filesystem::path(home) / "objectstore.sqlite3")) {
    std::fprintf(stderr, "QUELLORAX_HOME holds no store: run GenerateStore <folder> and set QUELLORAX_HOME\n");
    return 2;
  }
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "no DISPLAY: run it on a virtual screen with its window manager (see the file's head)\n");
    return 2;
  }
  const int openings = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultOpenings;
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  // A runtime folder of its own: a program running elsewhere does not take this one for a second
  // instance.
  char runtime[] = "/tmp/qel-click-XXXXXX";  // made with mode 0700
  if (mkdtemp(runtime) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  int qtArgc = 1;
  QApplication qtApp(qtArgc, argv);  // the framework takes this one
  Driver driver(openings, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
  qtApp.installEventFilter(&driver);
  CQelDevApp app;
  const int result = AfxWinMain(qtArgc, argv);
  std::filesystem::remove_all(runtime);
  return result;
}
