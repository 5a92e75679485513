// The application object and the single-document template: the order in which the
// document, the frame and the view come and go, start-up that is refused, and the message
// loop ended by closing the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include "TestWindows.h"
#include "support/EventLoopWait.h"
#include "support/TempDataFolder.h"
#include "framework/CloseRequests.h"
#include "framework/core/MessageBox.h"
#include "framework/core/MessageBoxSeam.h"

namespace {

using qel::test::Log;
using qel::test::TestDoc;
using qel::test::TestFrame;
using qel::test::TestView;
using qel::test::TheLog;

TEST(SingleDocTemplate, CreatesDocumentFrameAndViewInTheDevicesOrder) {
  qel::test::Program program;
  EXPECT_EQ(TheLog(), (Log{"document constructed", "frame constructed", "frame OnCreate", "view constructed",
                           "view created in its document", "document OnNewDocument", "view hint 3",
                           "view OnInitialUpdate", "view hint 0"}));
  EXPECT_EQ(program.app->m_pMainWnd, program.frame);
  EXPECT_EQ(program.frame->GetActiveDocument(), program.doc);
  EXPECT_EQ(program.view->GetParentFrame(), program.frame);
  EXPECT_TRUE(program.frame->IsWindowVisible());
  EXPECT_EQ(program.frame->GetMainWindow()->centralWidget(), program.view->GetWidget());
}

TEST(SingleDocTemplate, CaptionFollowsTheDocumentTitle) {
  qel::test::Program program;
  CString caption;
  program.frame->GetWindowText(caption);
  EXPECT_EQ(caption, u"Quellorax");
  program.doc->SetTitle(u"Lundi");
  program.frame->GetWindowText(caption);
  EXPECT_EQ(caption, u"Lundi - Quellorax");
}

TEST(SingleDocTemplate, RefusedNewDocumentLeavesNothing) {
  qel::test::Application();
  TheLog().clear();
  TestDoc::failNew = true;
  CSingleDocTemplate docTemplate(128, [] { return std::make_unique<TestDoc>(); },
                                 [] { return std::make_unique<TestFrame>(); },
                                 [] { return std::make_unique<TestView>(); });
  EXPECT_EQ(docTemplate.OpenDocumentFile(nullptr), nullptr);
  TestDoc::failNew = false;
  EXPECT_EQ(docTemplate.GetFrame(), nullptr);
  EXPECT_EQ(docTemplate.GetDocument(), nullptr);
  EXPECT_EQ(TheLog().back(), "document destroyed");
  EXPECT_EQ(std::count(TheLog().begin(), TheLog().end(), "view destroyed"), 1);
}

// An application as the program writes it, recording its life.
class LifeApp : public CWinApp {
 public:
  explicit LifeApp(bool refuse) : CWinApp(u"QelDev"), m_refuse(refuse) {}
  void BeforeWindowSystem() override { TheLog().push_back("BeforeWindowSystem"); }
  BOOL InitInstance() override {
    TheLog().push_back("InitInstance");
    if (m_refuse) {
      AfxMessageBox(u"Already running.");
      return FALSE;
    }
    if (!ShowMainWindow()) {
      return FALSE;
    }
    // The user closes the main window once the loop runs.
    QTimer::singleShot(20, [this] { m_pMainWnd->GetWidget()->close(); });
    return TRUE;
  }
  int ExitInstance() override {
    TheLog().push_back("ExitInstance");
    return m_refuse ? 3 : CWinApp::ExitInstance();
  }

 protected:
  // The document with its frame and view, the frame shown.
  BOOL ShowMainWindow() {
    AddDocTemplate(CSingleDocTemplate::Make<TestDoc, TestFrame, TestView>(128));
    CCommandLineInfo info;
    ParseCommandLine(info);
    if (!ProcessShellCommand(info)) {
      return FALSE;
    }
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
  }

 private:
  bool m_refuse;
};

TEST(WinApp, ClosingTheMainWindowEndsTheLoopThenWindowsDocumentAndExitInstance) {
  qel::test::TempDataFolder device;  // the program's single-instance mutex
  qel::test::Application();
  TheLog().clear();
  LifeApp app(false);
  int argc = 1;
  char name[] = "QelDev";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(AfxWinMain(argc, argv), 0);
  const auto tail = Log(TheLog().end() - 4, TheLog().end());
  // WM_DESTROY reaches the frame before its view, as on the device; the document goes after both.
  EXPECT_EQ(tail, (Log{"frame destroyed", "view destroyed", "document destroyed", "ExitInstance"}));
  EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST(WinApp, RefusedStartUpStillRunsExitInstance) {
  qel::test::TempDataFolder device;  // the program's single-instance mutex
  qel::test::Application();
  TheLog().clear();
  qel::MessageBoxSeam seam;
  LifeApp app(true);
  int argc = 1;
  char name[] = "QelDev";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(AfxWinMain(argc, argv), 3);
  EXPECT_EQ(TheLog(), (Log{"BeforeWindowSystem", "InitInstance", "ExitInstance"}));
  ASSERT_EQ(seam.Calls().size(), 1u);
  EXPECT_EQ(seam.Calls()[0].text, u"Already running.");
  EXPECT_EQ(seam.Calls()[0].caption, u"QelDev");
}

// An application whose user has a question box open (and the code after it opens another)
// when the system asks the program to close.
class AskingApp : public LifeApp {
 public:
  AskingApp() : LifeApp(false) {}
  BOOL InitInstance() override {
    if (!ShowMainWindow()) {
      return FALSE;
    }
    QTimer::singleShot(20, [this] {
      answers.push_back(AfxMessageBox(u"Supprimer ?", MB_YESNO | MB_ICONQUESTION));
      answers.push_back(AfxMessageBox(u"Vraiment ?", MB_YESNO | MB_ICONQUESTION));
    });
    // The system asks once the first question is on the screen.
    qel::test::WhenShown([] { return QApplication::activeModalWidget(); },
                         [](QWidget*) { qel::CloseRequests::Request(); });
    // Should the request leave the program running, the test ends all the same. The timer goes
    // with the application, so it never ends the event loop of a later test.
    m_giveUp.setSingleShot(true);
    QObject::connect(&m_giveUp, &QTimer::timeout, [this] {
      stillRunning = true;
      qel::CloseRequests::Request();
      QApplication::exit(0);
    });
    m_giveUp.start(qel::test::kPatienceMs);
    return TRUE;
  }

  std::vector<int> answers;
  bool stillRunning = false;

 private:
  QTimer m_giveUp;
};

TEST(WinApp, ACloseRequestWhileABoxIsOpenEndsTheProgram) {
  qel::test::TempDataFolder device;  // the program's single-instance mutex
  qel::test::Application();
  TheLog().clear();
  AskingApp app;
  int argc = 1;
  char name[] = "QelDev";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(AfxWinMain(argc, argv), 0);
  EXPECT_FALSE(app.stillRunning);
  EXPECT_EQ(app.answers, (std::vector<int>{IDNO, IDNO})) << "each question declined, the second as well";
  EXPECT_EQ(TheLog().back(), "ExitInstance");
  EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST(WinApp, ExitCommandClosesTheMainWindow) {
  qel::test::Program program;
  TheLog().clear();
  program.frame->SendMessage(WM_COMMAND, ID_APP_EXIT);
  EXPECT_EQ(TheLog(), (Log{"frame destroyed", "view destroyed"}))
      << "outside a running loop the frame is destroyed at once, parent first";
}

}  // namespace
