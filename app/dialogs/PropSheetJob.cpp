/*
 * Builds the activity sheet from its member pages. It puts the edited activity in a private list
 * for the types page and picks the start page from the index remembered in the registry.
 */
#include "app/dialogs/PropSheetJob.h"

#include "QelCommon/JobListLean.h"

namespace {

constexpr int kListCapacity = 100;

}  // namespace

CPropSheetJob::CPropSheetJob(CCommandSink* sink, BOOL noTimes, CJobLean* job, CJobListLean* dayList, int index,
                             CQelDevSettings* settings, UINT captionId, CWnd* parent, UINT startPage)
    : CQelDevPropSheet(captionId, parent, startPage),
      m_pageTimes(job, dayList, index, settings),
      m_pageComment(job, settings),
      m_pageCategories(sink, settings),
      m_pEditedJobs(std::make_unique<CJobListLean>(false, kListCapacity)),
      m_strKeyPath(kKeyPath) {
  // Leaving out the times page moves each other page down one tab index.
  if (!noTimes) {
    AddPage(&m_pageTimes);
  }
  if (job != nullptr) {
    m_pEditedJobs->AddJob(job);
  }
  m_pageCategories.SetJobList(m_pEditedJobs.get());
  AddPage(&m_pageCategories);
  AddPage(&m_pageComment);
  m_psh.dwFlags |= PSH_PROPTITLE | PSH_NOAPPLYNOW;
  // This runs after all pages are added; a stored index other than 0 replaces startPage.
  LoadDefaultTab(m_strKeyPath.GetBuffer());
}

// The list lets go of the activity (it never deletes it).
CPropSheetJob::~CPropSheetJob() = default;

void CPropSheetJob::OnDestroy() {
  SaveDefaultTab(m_strKeyPath.GetBuffer());
  CQelDevPropSheet::OnDestroy();
}
