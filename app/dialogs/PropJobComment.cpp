#include "app/dialogs/PropJobComment.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "QelCommon/JobLean.h"
#include "app/dialogs/DialogTemplate.h"
#include "ui_PropJobComment.h"
#include "wince/WideQString.h"

namespace {

constexpr UINT kTabCaption = 65016;   // "Commentaire"
constexpr UINT kHeaderTitle = 65027;  // "Modifier activité : commentaire"

QString ToQt(const CStringLean& text) {
  return qel::WideToQString(text.GetBuffer() != nullptr ? text.GetBuffer() : u"", text.GetLength());
}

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
    title->setText(ToQt(m_pJob->GetTitle()));
  }
  if (comment != nullptr) {
    // The edit's line break is "\n", as stored.
    comment->setPlainText(ToQt(m_pJob->GetComment()));
  }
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

BOOL CPropJobComment::OnApply() {
  if (m_pJob == nullptr) {
    return TRUE;
  }
  const QString title = TitleText();
  if (title != m_shownTitle) {
    m_pJob->SetTitle(ToWide(title));
  }
  QString comment = CommentText();
  if (comment != m_shownComment) {
    comment.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_pJob->SetComment(ToWide(comment));
  }
  return TRUE;
}
