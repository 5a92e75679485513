// The projects' index made in the idle time: not before the window's first paint, then to its
// end in parts, the program handling its events between them.

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>

#include "QelCommon/ProjectLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "WidgetTestSupport.h"
#include "app/ProjectsIndexAhead.h"

namespace {

CStringLean Text(const std::string& text) { return CStringLean(std::u16string(text.begin(), text.end()).c_str()); }

TEST(ProjectsIndexAhead, IsMadeAfterTheWindowsFirstPaintInPartsBetweenTheEvents) {
  qel::test::WidgetApplication();
  // Enough projects, four children to a parent, for the work to take more than one part.
  CQelTypeListLean projects(true, 100);
  constexpr int kCount = 20000;
  for (int index = 0; index < kCount; ++index) {
    auto* project = new CProjectLean(false);
    project->SetId(Text("P" + std::to_string(index)));
    project->SetName(Text("Projet " + std::to_string(kCount - index)));
    project->SetParentId(index == 0 ? CStringLean(u"") : Text("P" + std::to_string((index - 1) / 4)));
    projects.AddType(project);
  }
  auto window = std::make_unique<QWidget>();
  CProjectsIndexAhead ahead(*window, projects, CStringLean(u"."));
  QTest::qWait(500);  // time enough for the whole work, were it not waiting
  EXPECT_FALSE(ahead.IsDone());

  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), qel::test::kPatienceMs));
  // A timer of the program's own, counted while the work goes on.
  int ticks = 0;
  QTimer ticking;
  ticking.setInterval(0);
  QObject::connect(&ticking, &QTimer::timeout, [&ticks] { ++ticks; });
  ticking.start();
  ASSERT_TRUE(QTest::qWaitFor([&ahead] { return ahead.IsDone(); }, qel::test::kPatienceMs));
  EXPECT_GT(ticks, 1);
  const std::shared_ptr<const CQelTypeAncestry> index = CQelTypeAncestry::Of(projects, CStringLean(u"."));
  EXPECT_EQ(index->LongName(*projects.GetAt(5)).GetBuffer(), std::u16string(u"Projet 20000.Projet 19999.Projet 19995"));
}

}  // namespace
