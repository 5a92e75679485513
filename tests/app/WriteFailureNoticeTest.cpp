// A write that the file system refuses while the program runs is told once, in a warning box
// shown from the event loop (never inside the command that wrote), naming the file and the
// reason; failures that are no refusal of the file system, and later failures, show nothing.

#include <gtest/gtest.h>

#include <thread>

#include "WidgetTestSupport.h"
#include "app/WriteFailureNotice.h"
#include "framework/ProgressEventGate.h"
#include "framework/core/MessageBoxSeam.h"
#include "wince/WriteFailures.h"

namespace {

using qel::test::RunLoopUntil;

const std::filesystem::path kStore = "/home/ann/.local/share/Quellorax/objectstore.sqlite3";

TEST(WriteFailureNotice, TheFirstRefusedWriteIsToldOnceFromTheEventLoop) {
  qel::test::WidgetApplication();
  qel::MessageBoxSeam boxes;
  WriteFailureNotice notice;

  qel::ReportWriteFailure(kStore, ERROR_INVALID_PARAMETER);  // the caller's mistake, not the disk's
  EXPECT_FALSE(notice.HasTold());
  qel::ReportWriteFailure(kStore, ERROR_DISK_FULL);
  std::thread([] { qel::ReportWriteFailure(kStore, ERROR_WRITE_FAULT); }).join();
  EXPECT_TRUE(boxes.Calls().empty()) << "not inside the write";

  ASSERT_TRUE(RunLoopUntil([&] { return !boxes.Calls().empty(); }));
  qel::ReportWriteFailure(kStore, ERROR_DISK_FULL);
  QCoreApplication::processEvents();
  ASSERT_EQ(boxes.Calls().size(), 1u) << "told once";
  const qel::MessageBoxSeam::Call& box = boxes.Calls()[0];
  EXPECT_EQ(box.caption, u"Quellorax - Avertissement");
  EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
  EXPECT_TRUE(box.text.starts_with(u"La modification n'a pas pu être enregistrée dans « " + kStore.u16string() +
                                   u" » : le disque est plein."))
      << QString::fromStdU16String(box.text).toStdString();
  EXPECT_NE(box.text.find(u"Ce qui avait été enregistré auparavant est conservé."), std::u16string::npos);
}

TEST(WriteFailureNotice, NamesTheReasonOfEachRefusal) {
  const std::vector<std::pair<DWORD, std::u16string>> cases = {
      {ERROR_DISK_FULL, u"le disque est plein."},
      {ERROR_ACCESS_DENIED, u"l'accès est refusé."},
      {ERROR_TIMEOUT, u"un autre programme l'utilise."},
      {ERROR_WRITE_FAULT, u"le système de fichiers signale une erreur."},
      {ERROR_BADDB, u"le fichier est endommagé."},
  };
  for (const auto& [error, reason] : cases) {
    EXPECT_NE(WriteFailureNotice::Text(kStore, error).ToQString().toStdU16String().find(reason), std::u16string::npos)
        << error;
  }
}

// A damaged file refuses every later call, each reported: the damage is told once, in a box of
// its own that says the next start checks the file; a write refused for another reason is still
// told in its own box.
TEST(WriteFailureNotice, DamageIsToldOnceInABoxOfItsOwn) {
  qel::test::WidgetApplication();
  qel::MessageBoxSeam boxes;
  WriteFailureNotice notice;
  const std::filesystem::path store = "/home/bea/.local/share/Quellorax/objectstore.sqlite3";

  for (int refusal = 0; refusal < 3; ++refusal) {
    qel::ReportWriteFailure(store, ERROR_BADDB);
  }
  ASSERT_TRUE(RunLoopUntil([&] { return !boxes.Calls().empty(); }));
  qel::ReportWriteFailure(store, ERROR_DISK_FULL);
  ASSERT_TRUE(RunLoopUntil([&] { return boxes.Calls().size() == 2; }));
  QCoreApplication::processEvents();
  ASSERT_EQ(boxes.Calls().size(), 2u);
  EXPECT_EQ(boxes.Calls()[0].text, u"Le fichier « " + store.u16string() +
                                       u" » est endommagé : des données n'ont pas pu y être lues ou enregistrées.\n"
                                       u"Quellorax le vérifiera en entier à son prochain démarrage.");
  EXPECT_EQ(boxes.Calls()[0].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
  EXPECT_TRUE(boxes.Calls()[1].text.starts_with(u"La modification n'a pas pu être enregistrée dans"));
  EXPECT_FALSE(WriteFailureNotice::TakeDamageToTell(store)) << "told already";
}

TEST(WriteFailureNotice, AGoneNoticeHearsNothing) {
  qel::test::WidgetApplication();
  qel::MessageBoxSeam boxes;
  { WriteFailureNotice notice; }
  qel::ReportWriteFailure(kStore, ERROR_DISK_FULL);
  QCoreApplication::processEvents();
  EXPECT_TRUE(boxes.Calls().empty());
}

// The box of a write refused while a progress window is up waits for the window; a notice gone
// meanwhile takes its box with it.
TEST(WriteFailureNotice, ABoxHeldByAProgressWindowGoesWithItsNotice) {
  qel::test::WidgetApplication();
  qel::MessageBoxSeam boxes;
  {
    qel::ProgressEventGate gate;
    {
      WriteFailureNotice notice;
      qel::ReportWriteFailure(kStore, ERROR_DISK_FULL);
      gate.Pump();
      EXPECT_TRUE(boxes.Calls().empty()) << "not while the window is up";
    }
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(boxes.Calls().empty());
}

}  // namespace
