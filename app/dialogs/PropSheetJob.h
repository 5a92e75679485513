#pragma once
// The activity sheet: the pages "Heures", "Types" and "Commentaire" on one activity (or one
// favourite) that the caller owns, always a copy of the listed one. The sheet writes into that
// copy when it is closed with OK and submits nothing: the caller looks at the result and at the
// copy's modified flag and turns a change into a command. Without the times page (favourites)
// the pages are "Types" and "Commentaire".
//
// The last page shown is remembered under DlgModAct as the start page of the next sheet; it
// counts the pages present, so the sheets with and without times share one position.

#include <memory>

#include "QelCommon/StringLean.h"
#include "app/dialogs/PropJobCategories.h"
#include "app/dialogs/PropJobComment.h"
#include "app/dialogs/PropJobTimes.h"
#include "app/dialogs/QelDevPropSheet.h"

class CCommandSink;
class CJobLean;
class CJobListLean;
class CQelDevSettings;

class CPropSheetJob : public CQelDevPropSheet {
 public:
  static constexpr WCHAR kKeyPath[] = u"SOFTWARE\\Quellorax\\QelDev\\DlgModAct";

  // sink: where the pickers of "Types" hand their commands. The day list may be null (no times
  // page then reads neighbours); index is the activity's place in it.
  CPropSheetJob(CCommandSink* sink, BOOL noTimes, CJobLean* job, CJobListLean* dayList, int index,
                CQelDevSettings* settings, UINT captionId, CWnd* parent, UINT startPage);
  ~CPropSheetJob() override;

 protected:
  // Remembers the active page, then the framework's handling.
  void OnDestroy() override;

 private:
  CPropJobTimes m_pageTimes;
  CPropJobComment m_pageComment;
  CPropJobCategories m_pageCategories;
  // Holds the one edited activity for the types page, which edits lists; it owns nothing.
  std::unique_ptr<CJobListLean> m_pEditedJobs;
  CStringLean m_strKeyPath;
};
