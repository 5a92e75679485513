#include "app/controls/ComboEntryModel.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include "WidgetTestSupport.h"

namespace {

// The list's own calls work on the entries as on its default model.
TEST(ComboEntryModelTest, TheListsOwnCallsReadAndChangeTheEntries) {
  qel::test::WidgetApplication();
  QComboBox combo;
  auto* model = new CComboEntryModel(&combo);  // owned by the list
  combo.setModel(model);
  model->Assign({{QString(), QString()}, {QStringLiteral("Alpha"), QStringLiteral("A")}, {QStringLiteral("Beta"), QStringLiteral("B")}});
  ASSERT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.findData(QStringLiteral("B")), 2);
  EXPECT_EQ(combo.findData(QString()), 0);  // the empty entry
  EXPECT_EQ(combo.findData(QStringLiteral("Z")), -1);
  for (const QString& id : {QStringLiteral("B"), QString(), QStringLiteral("Z")}) {
    EXPECT_EQ(model->RowOf(id), combo.findData(id));  // finds what the list's own search finds
  }

  combo.addItem(QStringLiteral("Caché"), QStringLiteral("H"));  // after the listed ones
  ASSERT_EQ(combo.count(), 4);
  combo.setCurrentIndex(combo.findData(QStringLiteral("H")));
  EXPECT_EQ(combo.currentText(), QStringLiteral("Caché"));
  EXPECT_EQ(combo.currentData().toString(), QStringLiteral("H"));

  combo.setItemText(1, QStringLiteral("Alpha 2"));
  combo.removeItem(2);
  EXPECT_EQ(combo.itemText(1), QStringLiteral("Alpha 2"));
  EXPECT_EQ(combo.itemData(2).toString(), QStringLiteral("H"));
  EXPECT_EQ(combo.currentIndex(), 2);  // the current entry moved up with its row

  combo.clear();
  EXPECT_EQ(combo.count(), 0);
  EXPECT_EQ(combo.currentIndex(), -1);
}

}  // namespace
