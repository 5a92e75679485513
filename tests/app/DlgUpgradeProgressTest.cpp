// The progress window of the first start's conversion of older records: up only when the
// conversion lasts, with its text and a bar that follows the records looked at, down at the end.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>

#include "QelCommon/JobLean.h"
#include "QelCommon/RegistryKey.h"
#include "DialogTestSupport.h"
#include "WidgetTestSupport.h"
#include "app/dialogs/DlgUpgradeProgress.h"
#include "support/TempDataFolder.h"
#include "wince/ObjectStoreBatch.h"

namespace {

using namespace std::chrono_literals;

QString LabelText(QProgressDialog& window) {
  const QLabel* label = window.findChild<QLabel*>();
  return label ? label->text() : QString();
}

TEST(DlgUpgradeProgress, AShortConversionShowsNothing) {
  qel::test::WidgetApplication();
  CDlgUpgradeProgress progress;  // a second before it shows
  progress.Report(0, 1000);
  progress.Report(500, 1000);
  progress.Report(1000, 1000);
  EXPECT_FALSE(progress.WasShown());
  EXPECT_EQ(progress.Window(), nullptr);
}

TEST(DlgUpgradeProgress, ALongConversionShowsItsTextAndABarUntilItsEnd) {
  qel::test::WidgetApplication();
  CDlgUpgradeProgress progress(0ms);  // as if a second had passed
  progress.Report(250, 1000);
  ASSERT_TRUE(progress.WasShown());
  QProgressDialog* window = progress.Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isModal());
  EXPECT_EQ(LabelText(*window), QString::fromUtf8("Mise à jour des données…"));
  EXPECT_EQ(window->findChild<QPushButton*>(), nullptr) << "the conversion cannot be cancelled";
  EXPECT_EQ(window->maximum(), 1000);
  EXPECT_EQ(window->value(), 250);
  progress.Report(600, 1000);
  EXPECT_EQ(window->value(), 600);
  progress.Report(1000, 1000);
  EXPECT_EQ(progress.Window(), nullptr) << "taken down at the end";
}

// Driven by a real conversion of older records: the bar moves on while it runs.
TEST(DlgUpgradeProgress, FollowsARealConversion) {
  qel::test::WidgetApplication();
  qel::test::TempDataFolder device;
  {
    CJobDatabase jobs(u"QelDevJobs");
    ASSERT_TRUE(jobs.OpenDatabase(u"QelDevJobs", true));
    qel::ObjectStoreBatch batch(jobs.GetHandle());
    for (int i = 0; i < 9000; ++i) {
      CJobLean job(true);
      job.SetLocalDayAsFileTime(FILETIME{0, static_cast<DWORD>(30000000 + i / 30)});
      WORD count = 0;
      qel::RecordValues values = CJobDatabase::AllocPropValArray(count);
      CJobDatabase::FillPropValArray(values, job, count);
      ASSERT_NE(CeWriteRecordProps(jobs.GetHandle(), 0, CJobDatabase::kVersion0PropertyCount, values.Data()), 0u);
    }
    ASSERT_TRUE(batch.Commit());
  }
  CDlgUpgradeProgress progress(0ms);
  std::vector<int> values;
  const CJobDatabase::UpgradeProgress shown = progress.Callback();
  CJobDatabase::UpgradeDatabases([&](std::int64_t done, std::int64_t total) {
    shown(done, total);
    if (QProgressDialog* window = progress.Window()) {
      values.push_back(window->value());
      if (values.size() == 2) {
        window->grab().save(qel::test::ScreenshotFolder() + QStringLiteral("/upgrade-progress.png"));
      }
    }
  });
  EXPECT_TRUE(progress.WasShown());
  EXPECT_EQ(progress.Window(), nullptr);
  ASSERT_GE(values.size(), 2u);
  EXPECT_LT(values.front(), values.back());
  EXPECT_EQ(CRegistryKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quellorax", false, false).ReadDword(u"DatabaseVersion", 0),
            CJobDatabase::kCurrentDatabaseVersion);
}

}  // namespace
