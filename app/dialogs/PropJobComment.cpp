/*
 * Shows one activity's title and comment in two edits and, on OK, writes back only the texts that
 * differ from what the edits first showed. Before writing, it refuses any text longer than
 * CJobDatabase::kMaxTextLength. The texts read from the edits in OnInitDialog are the reference
 * for that comparison. Without an activity nothing is shown or written.
 */
#include "app/dialogs/PropJobComment.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "QelCommon/JobLean.h"
#include "QelDevCommon/JobDatabase.h"
#include "app/ResourceText.h"
#include "app/LeanText.h"
#include "app/dialogs/DialogTemplate.h"
#include "ui_PropJobComment.h"

namespace {

constexpr UINT kTabCaption = 65016;   // "Commentaire"
constexpr UINT kHeaderTitle = 65027;  // "Modifier activité : commentaire"
constexpr UINT kTitleTooLong = 65215;    // "Le titre ne peut pas dépasser %d caractères..."
constexpr UINT kCommentTooLong = 65216;  // "Le commentaire ne peut pas dépasser %d caractères..."

// The pointer aims into the buffer of text, so text must outlive every use of it. OnApply passes
// named locals that live through each setter call.
LPCWSTR ToWide(const QString& text) { return reinterpret_cast<LPCWSTR>(text.utf16()); }

}  // namespace

CPropJobComment::CPropJobComment() : CQelDevPropBase(IDD, kTabCaption) {
  qel::RegisterDialogTemplate<Ui::PropJobComment>(IDD);
  m_strHeaderTitle.LoadString(kHeaderTitle);
}

CPropJobComment::CPropJobComment(CJobLean* job, CQelDevSettings* /*settings*/) : CPropJobComment() { m_pJob = job; }

BOOL CPropJobComment::OnInitDialog() {
  CQelDevPropBase::OnInitDialog();
  SetHeaderStatic(GetDlgItem(kHeaderStatic));
  if (m_pJob == nullptr) {
    return TRUE;
  }
  auto* title = qobject_cast<QLineEdit*>(GetDlgItemWidget(kTitleEdit));
  auto* comment = qobject_cast<QPlainTextEdit*>(GetDlgItemWidget(kCommentEdit));
  if (title != nullptr) {
    title->setText(qel::ToQt(m_pJob->GetTitle()));
  }
  if (comment != nullptr) {
    // The edit's line break is "\n", as stored.
    comment->setPlainText(qel::ToQt(m_pJob->GetComment()));
  }
  // Compared in OnApply to tell a user edit from merely showing the text.
  m_shownTitle = TitleText();
  m_shownComment = CommentText();
  return TRUE;
}

QString CPropJobComment::TitleText() const {
  const auto* title = qobject_cast<QLineEdit*>(GetDlgItemWidget(kTitleEdit));
  return title != nullptr ? title->text() : QString();
}

QString CPropJobComment::CommentText() const {
  const auto* comment = qobject_cast<QPlainTextEdit*>(GetDlgItemWidget(kCommentEdit));
  return comment != nullptr ? comment->toPlainText() : QString();
}

bool CPropJobComment::RefuseTooLong(const QString& text, UINT textId, int editId) {
  // Length is counted in UTF-16 code units, as QString::size gives them. A text of exactly the
  // limit passes.
  if (text.size() <= CJobDatabase::kMaxTextLength) {
    return false;
  }
  CString message;
  // The format receives the limit first, then the actual length.
  message.Format(qel::LoadText(textId), CJobDatabase::kMaxTextLength, static_cast<int>(text.size()));
  qel::WarningBox(GetSafeHwnd(), message, MB_OK | MB_ICONWARNING);
  // Only the first text refused gets the focus: when the title fails, || in OnApply skips checking
  // the comment.
  if (QWidget* edit = GetDlgItemWidget(editId)) {
    edit->setFocus();
  }
  return true;
}

BOOL CPropJobComment::OnApply() {
  if (m_pJob == nullptr) {
    return TRUE;
  }
  // A text the store would refuse keeps the sheet open with the text, to be shortened.
  if (RefuseTooLong(TitleText(), kTitleTooLong, kTitleEdit) ||
      RefuseTooLong(CommentText(), kCommentTooLong, kCommentEdit)) {
    return FALSE;
  }
  const QString title = TitleText();
  if (title != m_shownTitle) {
    m_pJob->SetTitle(ToWide(title));
  }
  QString comment = CommentText();
  if (comment != m_shownComment) {
    // Only a changed comment is converted. CR LF pairs become "\n" before writing, and a lone CR
    // stays as it is.
    comment.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_pJob->SetComment(ToWide(comment));
  }
  return TRUE;
}
