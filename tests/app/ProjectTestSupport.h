#pragma once
// Helpers of the project tests: projects and hourly rates with fixed ids on a test device, and
// an entry of a combo box chosen by keys, as the user does.

#include <QComboBox>
#include <QTest>

#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/ProjectLean.h"
#include "ReferenceDialogTestSupport.h"

namespace qel::test {

struct ProjectShape {
  const char16_t* id;
  const char16_t* name;
  const char16_t* parent = u"";
  const char16_t* costCenter = u"";
  const char16_t* rateId = u"";
  bool visible = true;
};

// A stored project of the device's project list.
inline CProjectLean* AddProject(ReferenceDevice& device, const ProjectShape& shape) {
  auto* project = new CProjectLean(false);
  project->SetId(CStringLean(shape.id));
  project->SetName(CStringLean(shape.name));
  project->SetParentId(CStringLean(shape.parent));
  project->SetCostCenter(CStringLean(shape.costCenter));
  project->SetHourlyRateId(CStringLean(shape.rateId));
  project->SetVisible(shape.visible);
  project->SetModified(false);
  device.settings->GetTypeDatabase()->AddQelType(project, true);
  device.settings->GetProjects()->AddType(project);
  return project;
}

// A stored hourly rate of the device's rate list.
inline CHourlyRateLean* AddRate(ReferenceDevice& device, const char16_t* id, const char16_t* name) {
  auto* rate = new CHourlyRateLean(false);
  rate->SetId(CStringLean(id));
  rate->SetName(CStringLean(name));
  rate->SetModified(false);
  device.settings->GetTypeDatabase()->AddQelType(rate, true);
  device.settings->GetHourlyRates()->AddType(rate);
  return rate;
}

// Moves through the entries with the arrow keys until the one of that text is chosen; false
// when there is none.
inline bool ChooseEntry(QComboBox* combo, const QString& text) {
  const int target = combo != nullptr ? combo->findText(text) : -1;
  if (target < 0) {
    return false;
  }
  combo->setFocus();
  for (int step = 0; step <= combo->count() && combo->currentIndex() != target; ++step) {
    QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
  }
  return combo->currentIndex() == target;
}

// The texts of the entries.
inline QStringList Entries(const QComboBox* combo) {
  QStringList texts;
  for (int index = 0; combo != nullptr && index < combo->count(); ++index) {
    texts << combo->itemText(index);
  }
  return texts;
}

}  // namespace qel::test
