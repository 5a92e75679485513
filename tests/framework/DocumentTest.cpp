// The document without windows: views hear hints in registration order, and views that go
// away (or are removed while a hint is delivered) are never called.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/Document.h"
#include "framework/core/DocumentView.h"

namespace {

using Log = std::vector<std::string>;

// Writes "name:hint" into a log shared by several views, so one log shows the order across them;
// onUpdate lets a view act while a hint is being delivered.
class RecordingView : public qel::DocumentView {
 public:
  // Keeps the log by reference; each test declares the log before its views.
  RecordingView(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}
  void OnUpdate(CView* /*pSender*/, LPARAM lHint, CObject* /*pHint*/) override {
    m_log.push_back(m_name + ":" + std::to_string(lHint));
    if (onUpdate) {
      onUpdate(lHint);
    }
  }
  void OnDocumentTitleChanged() override { m_log.push_back(m_name + ":title"); }
  std::function<void(LPARAM)> onUpdate;

 private:
  std::string m_name;
  Log& m_log;
};

TEST(Document, HintsReachTheViewsInRegistrationOrder) {
  Log log;
  CDocument doc;
  RecordingView a("a", log), b("b", log), c("c", log);
  doc.AddView(&b);
  doc.AddView(&a);
  doc.AddView(&c);
  doc.AddView(&a);  // a second add changes nothing
  for (LPARAM hint : {7, 4, 3, 8}) {
    doc.UpdateAllViews(nullptr, hint);
  }
  // Every hint reaches b, a, c in the order they were added, and a only once.
  EXPECT_EQ(log, (Log{"b:7", "a:7", "c:7", "b:4", "a:4", "c:4", "b:3", "a:3", "c:3", "b:8", "a:8", "c:8"}));
  EXPECT_EQ(a.GetDocument(), &doc);
}

TEST(Document, ViewsRemovedOrAddedDuringAHint) {
  Log log;
  CDocument doc;
  RecordingView a("a", log), b("b", log), late("late", log);
  auto c = std::make_unique<RecordingView>("c", log);
  doc.AddView(&a);
  doc.AddView(&b);
  doc.AddView(c.get());
  // a removes b and destroys c, and adds a view of its own, while the hint goes round.
  bool first = true;
  a.onUpdate = [&](LPARAM) {
    if (first) {
      first = false;
      doc.RemoveView(&b);
      c.reset();
      doc.AddView(&late);
    }
  };
  doc.UpdateAllViews(nullptr, 1);
  doc.UpdateAllViews(nullptr, 2);
  // Hint 1 reaches only a: b, removed, and c, destroyed, are skipped, and late is first heard on
  // hint 2.
  EXPECT_EQ(log, (Log{"a:1", "a:2", "late:2"}));
  EXPECT_EQ(b.GetDocument(), nullptr);
}

TEST(Document, ViewAndDocumentMayGoInEitherOrder) {
  Log log;
  auto doc = std::make_unique<CDocument>();
  RecordingView kept("kept", log);
  {
    // Destroyed at the end of this block while still registered; the document is left with only
    // kept.
    RecordingView gone("gone", log);
    doc->AddView(&gone);
    doc->AddView(&kept);
  }
  ASSERT_EQ(doc->GetViews().size(), 1u);
  doc->SetTitle(u"Jour");
  EXPECT_EQ(doc->GetTitle(), u"Jour");
  doc.reset();
  EXPECT_EQ(kept.GetDocument(), nullptr);
  // Only the view still registered hears the title change.
  EXPECT_EQ(log, Log{"kept:title"});
}

TEST(Document, MovingAViewToAnotherDocument) {
  Log log;
  CDocument first, second;
  RecordingView view("v", log);
  first.AddView(&view);
  // Adding the view to a second document takes it off the first, which then has no views.
  second.AddView(&view);
  first.UpdateAllViews(nullptr, 1);
  second.UpdateAllViews(nullptr, 2);
  EXPECT_EQ(log, Log{"v:2"});
  EXPECT_TRUE(first.GetViews().empty());
}

TEST(Document, NewDocumentIsNotModified) {
  CDocument doc;
  doc.SetModifiedFlag();
  EXPECT_TRUE(doc.IsModified());
  // A new document starts unmodified, whatever the flag was before.
  EXPECT_TRUE(doc.OnNewDocument());
  EXPECT_FALSE(doc.IsModified());
}

}  // namespace
