/*
 * Shows a message box through a test seam when one is current, else through an installed
 * presenter, else logs a warning and returns the default button's answer. The button list and the
 * default and Escape answers come from the MB_ flags alone, so a presenter and the fallback agree
 * on them. The caption of AfxMessageBox is the caption that was set, or else the application name.
 */
#include "framework/core/MessageBox.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <algorithm>

#include "framework/core/MessageBoxSeam.h"

namespace {

qel::MessageBoxPresenter& Presenter() {
  // Built on first use, so the order of static initialization does not matter.
  static qel::MessageBoxPresenter presenter;
  return presenter;
}

CString& AfxCaption() {
  static CString caption;
  return caption;
}

constexpr char16_t kOk[] = u"OK";
constexpr char16_t kCancel[] = u"Annuler";
constexpr char16_t kYes[] = u"Oui";
constexpr char16_t kNo[] = u"Non";
constexpr char16_t kRetry[] = u"Réessayer";  // the name the program's messages give it
constexpr char16_t kAbort[] = u"Abandonner";
constexpr char16_t kIgnore[] = u"Ignorer";

}  // namespace

std::vector<qel::MessageBoxButton> qel::MessageBoxButtons(UINT uType) {
  switch (uType & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{IDOK, kOk}, {IDCANCEL, kCancel}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, kAbort}, {IDRETRY, kRetry}, {IDIGNORE, kIgnore}};
    case MB_YESNOCANCEL:
      return {{IDYES, kYes}, {IDNO, kNo}, {IDCANCEL, kCancel}};
    case MB_YESNO:
      return {{IDYES, kYes}, {IDNO, kNo}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, kRetry}, {IDCANCEL, kCancel}};
    default:
      return {{IDOK, kOk}};
  }
}

int qel::MessageBoxDefaultAnswer(UINT uType) {
  const std::vector<MessageBoxButton> buttons = MessageBoxButtons(uType);
  // The default-button bits shifted down give an index: MB_DEFBUTTON2 gives 1. An index past the
  // list is clamped, so MB_OK with MB_DEFBUTTON2 still yields IDOK.
  const std::size_t wanted = (uType & MB_DEFMASK) >> 8;
  return buttons[std::min(wanted, buttons.size() - 1)].id;
}

int qel::MessageBoxEscapeAnswer(UINT uType) {
  for (const MessageBoxButton& button : MessageBoxButtons(uType)) {
    if (button.id == IDCANCEL) {
      return IDCANCEL;
    }
  }
  // Without a Cancel button only MB_OK and MB_YESNO have an Escape answer; MB_ABORTRETRYIGNORE
  // yields 0.
  switch (uType & MB_TYPEMASK) {
    case MB_OK:
      return IDOK;
    case MB_YESNO:
      return IDNO;  // the desktop's habit: Escape declines the question
    default:
      return 0;
  }
}

void qel::SetMessageBoxPresenter(MessageBoxPresenter presenter) { Presenter() = std::move(presenter); }

void qel::SetAfxMessageBoxCaption(const CString& caption) { AfxCaption() = caption; }

CString qel::GetAfxMessageBoxCaption() {
  if (!AfxCaption().IsEmpty()) {
    return AfxCaption();
  }
  return QCoreApplication::applicationName();
}

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  const CString text(lpText);
  // A null caption falls back to a fixed one.
  const CString caption = lpCaption != nullptr ? CString(lpCaption) : CString(u"Erreur");
  if (qel::MessageBoxSeam* seam = qel::MessageBoxSeam::Current()) {
    return seam->Show(hWnd, text, caption, uType);
  }
  if (const qel::MessageBoxPresenter& presenter = Presenter()) {
    return presenter(hWnd, text, caption, uType);
  }
  // Nobody can see a box here; the message is still not lost.
  qWarning("Message box without a screen: %s: %s", qUtf8Printable(caption.ToQString()),
           qUtf8Printable(text.ToQString()));
  // A headless run gets the answer of the default button.
  return qel::MessageBoxDefaultAnswer(uType);
}

int AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT /*nIDHelp*/) {
  return MessageBoxW(nullptr, lpszText, qel::GetAfxMessageBoxCaption(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString text;
  // The prompt comes from the string resource nIDPrompt; nIDHelp is passed on and ignored.
  text.LoadString(nIDPrompt);
  return AfxMessageBox(text, nType, nIDHelp);
}
