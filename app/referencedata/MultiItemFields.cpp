/*
 * Shows and writes fields of several reference items at once. Each text or flag is shown by
 * comparing every item with the first one. It is written back through reader and writer functions
 * that the caller passes in. The helpers keep no state of their own: the controls hold what is
 * shown, and the items hold what is stored. ApplySharedComment passes each stored comment through
 * a QTextDocument before comparing it with the edit's text, so line breaks that differ only in
 * kind do not count as a change.
 */
#include "app/referencedata/MultiItemFields.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "framework/Wnd.h"
#include "wince/WideQString.h"

namespace {

// The third check state of a three-state box, as CheckDlgButton sets it and IsDlgButtonChecked
// reports it; 0 is unticked and 1 is ticked.
constexpr UINT kIndeterminate = 2;

QString ToQt(const CStringLean& text) {
  // A null buffer becomes the empty literal, so the conversion always gets a valid pointer, even
  // for a string that was never assigned.
  return qel::WideToQString(text.GetBuffer() != nullptr ? text.GetBuffer() : u"", text.GetLength());
}

// The text as a text edit shows it and hands it back: its line breaks (CR LF, CR, the Unicode
// line and paragraph separators) as LF, a no-break space as a space.
QString AsShown(const CStringLean& stored) {
  QTextDocument document;
  document.setPlainText(ToQt(stored));
  return document.toPlainText();
}

}  // namespace

bool CMultiItemFields::SharedText(const CQelTypeListLean* list, const TextReader& read, CStringLean& out) {
  out = CStringLean(u"");
  if (list == nullptr || list->GetCount() == 0) {
    return false;
  }
  // Every later item is compared only with the first. For "A", "A", "B" the loop stops at index 2,
  // returns true and leaves out empty.
  const CStringLean first = read(*list->GetAt(0));
  for (int index = 1; index < list->GetCount(); ++index) {
    if (read(*list->GetAt(index)) != first) {
      return true;
    }
  }
  out = first;
  return false;
}

bool CMultiItemFields::ShowSharedText(CWnd* window, int controlId, const CQelTypeListLean* list,
                                      const TextReader& read) {
  CStringLean text;
  const bool mixed = SharedText(list, read, text);
  // The mixed answer is computed even without a window, so the caller still learns whether the
  // items differ.
  if (window != nullptr) {
    window->SetDlgItemText(controlId, text.GetBuffer());
  }
  return mixed;
}

bool CMultiItemFields::ShowSharedComment(QPlainTextEdit* edit, const CQelTypeListLean* list) {
  if (edit == nullptr || list == nullptr || list->GetCount() == 0) {
    return false;
  }
  CStringLean comment;
  const bool mixed = SharedText(list, [](const CQelTypeLean& item) { return item.GetComment(); }, comment);
  if (mixed) {
    edit->clear();
  } else {
    edit->setPlainText(ToQt(comment));
  }
  return mixed;
}

void CMultiItemFields::ApplySharedComment(const QPlainTextEdit* edit, CQelTypeListLean* list) {
  if (edit == nullptr || list == nullptr) {
    return;
  }
  const QString text = edit->toPlainText();
  // The edit's text is taken as it stands, with LF line breaks. It replaces a comment only where
  // the check below finds a real difference, so an untouched comment stored with CR LF keeps its
  // CR LF.
  const CStringLean comment(reinterpret_cast<LPCWSTR>(text.utf16()));
  for (int index = 0; index < list->GetCount(); ++index) {
    CQelTypeLean* item = list->GetAt(index);
    if (AsShown(item->GetComment()) != text) {
      item->SetComment(comment);
    }
  }
}

void CMultiItemFields::ShowSharedFlag(CWnd* window, int boxId, const CQelTypeListLean* list,
                                      const std::function<bool(const CQelTypeLean&)>& read) {
  if (window == nullptr) {
    return;
  }
  const int count = list != nullptr ? list->GetCount() : 0;
  const bool first = count == 0 || read(*list->GetAt(0));
  UINT state = first ? 1 : 0;
  // The box becomes three-state only when an item differs from the first. A list that agrees
  // leaves the box's tristate setting as it was.
  for (int index = 1; index < count; ++index) {
    if (read(*list->GetAt(index)) != first) {
      if (auto* box = qobject_cast<QCheckBox*>(window->GetDlgItemWidget(boxId))) {
        box->setTristate(true);
      }
      state = kIndeterminate;
      break;
    }
  }
  window->CheckDlgButton(boxId, state);
}

void CMultiItemFields::ApplySharedFlag(const CWnd* window, int boxId, CQelTypeListLean* list,
                                       const std::function<void(CQelTypeLean&, bool)>& write) {
  if (window == nullptr || list == nullptr) {
    return;
  }
  const UINT state = window->IsDlgButtonChecked(boxId);
  // An indeterminate box writes nothing. For example, if two of three items have the flag and the
  // user leaves the box indeterminate, each item keeps its own value.
  if (state == kIndeterminate) {
    return;
  }
  for (int index = 0; index < list->GetCount(); ++index) {
    // Only state 1 (ticked) writes true; state 0 writes false to every item.
    write(*list->GetAt(index), state == 1);
  }
}

CStringLean CMultiItemFields::TrimmedText(const CWnd* window, int controlId) {
  CString text;
  if (window != nullptr) {
    window->GetDlgItemText(controlId, text);
  }
  // Blanks around the text are dropped, so "  Nom " is handed back as "Nom".
  text.Trim();
  return CStringLean(text.GetString());
}
