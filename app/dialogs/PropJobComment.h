#pragma once
// The activity sheet's page "Commentaire": the title and the comment over several lines. OK
// writes a text only when the user changed it: the edits tidy the line breaks of what they are
// given (a stored CR LF, lone CR or line separator), and merely showing a text must not change
// the activity. A title or comment longer than a record takes is refused with a box that gives
// the limit, and the sheet stays open with the text.

#include <QString>

#include "app/QelDevPropBase.h"

class CJobLean;
class CQelDevSettings;

class CPropJobComment : public CQelDevPropBase {
 public:
  static constexpr UINT IDD = 143;
  static constexpr int kHeaderStatic = 1008;
  static constexpr int kTitleEdit = 1045;
  static constexpr int kCommentEdit = 1028;

  CPropJobComment();  // no activity: the page shows and writes nothing
  // The page needs nothing of the settings.
  CPropJobComment(CJobLean* job, CQelDevSettings* settings);

  BOOL OnApply() override;

 protected:
  BOOL OnInitDialog() override;

 private:
  QString TitleText() const;
  QString CommentText() const;
  // Above CJobDatabase::kMaxTextLength: tells the user (textId's format takes the limit and the
  // length), puts the focus into the edit and answers true.
  bool RefuseTooLong(const QString& text, UINT textId, int editId);

  CJobLean* m_pJob = nullptr;
  // The texts as the edits showed them at first.
  QString m_shownTitle;
  QString m_shownComment;
};
