/*
 * Provides the fixtures the window tests build on. TheLog is one process-wide list of strings: the
 * document, view and frame write their construction, creation, updates and destruction into it,
 * and handlers registered through Handlers write "<name> ran". Handlers opens a target's protected
 * command and update tables to the tests. Program starts the application, builds one document,
 * frame and view through a single-document template, keeps plain pointers to them and makes the
 * frame the active window. TheLog is cleared before the application exists, so the log then holds
 * only what startup produced.
 */
#pragma once
// A small document/frame/view/application set for the window tests: each records what
// happens to it in a shared log, and handlers can be added from the test.

#include <QMainWindow>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "framework/FrameWnd.h"
#include "framework/SingleDocTemplate.h"
#include "framework/View.h"
#include "framework/WinApp.h"
#include "framework/core/CmdUI.h"
#include "framework/core/Document.h"
#include "support/Patience.h"

namespace qel::test {

using Log = std::vector<std::string>;

// A function-local static: one log for the whole process, kept across tests, so each test must
// clear it.
inline Log& TheLog() {
  static Log log;
  return log;
}

// Public access to a target's handler tables.
template <class Base>
class Handlers : public Base {
 public:
  using Base::Base;
  void Handle(UINT nID, const std::string& name) {
    // The name is captured by value, so the handler stays valid after the argument is gone.
    this->OnCommand(nID, [name] { TheLog().push_back(name + " ran"); });
  }
  void HandleWith(UINT nID, std::function<void()> handler) { this->OnCommand(nID, std::move(handler)); }
  void HandleUpdate(UINT nID, std::function<void(CCmdUI*)> update) { this->OnUpdateCommandUI(nID, std::move(update)); }
};

class TestDoc : public Handlers<CDocument> {
 public:
  TestDoc() { TheLog().push_back("document constructed"); }
  ~TestDoc() override { TheLog().push_back("document destroyed"); }
  BOOL OnNewDocument() override {
    TheLog().push_back("document OnNewDocument");
    // Logs and sends hint 3 to the views before the base decides, so these entries appear even
    // when failNew makes the result FALSE.
    UpdateAllViews(nullptr, 3);
    return CDocument::OnNewDocument() && !failNew;
  }
  // Static, so a test can set it before Program builds the document.
  static inline bool failNew = false;
};

class TestView : public Handlers<CView> {
 public:
  TestView() { TheLog().push_back("view constructed"); }
  void OnInitialUpdate() override {
    TheLog().push_back("view OnInitialUpdate");
    CView::OnInitialUpdate();
  }
  void OnUpdate(CView* /*pSender*/, LPARAM lHint, CObject* /*pHint*/) override {
    TheLog().push_back("view hint " + std::to_string(lHint));
  }

 protected:
  int OnCreate(LPCREATESTRUCT lpcs) override {
    const int result = CView::OnCreate(lpcs);
    // Tells a view created with its document apart from one created alone.
    TheLog().push_back(GetDocument() != nullptr ? "view created in its document" : "view created alone");
    return result;
  }
  void OnDestroy() override { TheLog().push_back("view destroyed"); }
};

class TestFrame : public Handlers<CFrameWnd> {
 public:
  TestFrame() { TheLog().push_back("frame constructed"); }

 protected:
  int OnCreate(LPCREATESTRUCT lpcs) override {
    TheLog().push_back("frame OnCreate");
    return CFrameWnd::OnCreate(lpcs);
  }
  void OnDestroy() override { TheLog().push_back("frame destroyed"); }
};

class TestApp : public Handlers<CWinApp> {
 public:
  TestApp() : Handlers<CWinApp>(u"Quellorax") {}
};

// The application with its document, frame and view, shown.
struct Program {
  Program() {
    Application();
    TheLog().clear();
    app = std::make_unique<TestApp>();
    app->AddDocTemplate(CSingleDocTemplate::Make<TestDoc, TestFrame, TestView>(128));
    CCommandLineInfo info;
    app->ParseCommandLine(info);
    app->ProcessShellCommand(info);
    const auto& docTemplate = app->GetDocTemplates().front();
    doc = static_cast<TestDoc*>(docTemplate->GetDocument());
    frame = static_cast<TestFrame*>(docTemplate->GetFrame());
    view = static_cast<TestView*>(frame->GetActiveView());
    frame->GetWidget()->resize(480, 360);
    QApplication::setActiveWindow(frame->GetWidget());
    // The result is ignored: a frame that never becomes active does not stop the fixture, and
    // tests that need the focus wait for it themselves.
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(frame->GetWidget(), qel::test::kPatienceMs);
  }

  std::unique_ptr<TestApp> app;
  TestDoc* doc = nullptr;
  TestFrame* frame = nullptr;
  TestView* view = nullptr;
};

}  // namespace qel::test
