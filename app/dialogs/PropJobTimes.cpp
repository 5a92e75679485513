/*
 * Edits the start and end times of one activity through two line edits, two spin controls and a
 * next-day box, and leaves all parsing and stepping to a CJobTimeEntry made in OnInitDialog. The
 * page records whether the user changed each edit. It passes those flags, both texts and the box
 * state to the entry on every spin and on OK. The next-day box is enabled or disabled again
 * whenever the end text changes. OnApply runs ParseTimes and, when a time is refused, asks whether
 * to retry.
 */
#include "app/dialogs/PropJobTimes.h"

#include <QLineEdit>

#include "QelCommon/JobLean.h"
#include "app/QelDevSettings.h"
#include "app/ResourceText.h"
#include "app/dialogs/DialogTemplate.h"
#include "app/dialogs/JobTimeEntry.h"
#include "framework/UpDownControl.h"
#include "framework/SpinButtonCtrl.h"
#include "ui_PropJobTimes.h"

namespace {

constexpr UINT kTabCaption = 65015;    // "Heures"
constexpr UINT kHeaderTitle = 65017;   // "Modifier activité : heures"
constexpr UINT kChecked = 1;

QLineEdit* TimeEdit(const CWnd& page, int id) { return qobject_cast<QLineEdit*>(page.GetDlgItemWidget(id)); }

}  // namespace

CPropJobTimes::CPropJobTimes() : CQelDevPropBase(IDD, kTabCaption) {
  qel::RegisterDialogTemplate<Ui::PropJobTimes>(IDD);
  m_strHeaderTitle.LoadString(kHeaderTitle);
  // The handlers are registered in the plain constructor, so the constructor that takes an
  // activity, which delegates here, gets them too.
  OnCommand(kNewDayCheck, &CPropJobTimes::OnNewDayClicked);
  OnMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) {
    // A null lParam gives 0 without any header being read.
    return lParam != 0 ? OnNotify(*reinterpret_cast<const NMHDR*>(lParam)) : 0;
  });
}

CPropJobTimes::CPropJobTimes(CJobLean* job, CJobListLean* dayList, int index, CQelDevSettings* settings)
    : CPropJobTimes() {
  m_pJob = job;
  m_pDayList = dayList;
  m_nIndex = index;
  m_pSettings = settings;
}

CPropJobTimes::~CPropJobTimes() = default;

BOOL CPropJobTimes::OnInitDialog() {
  CQelDevPropBase::OnInitDialog();
  SetHeaderStatic(GetDlgItem(kHeaderStatic));
  // With no activity or settings no entry is made: the edits stay empty, spins return early and
  // ParseTimes reports no error.
  if (m_pJob == nullptr || m_pSettings == nullptr) {
    return TRUE;
  }
  m_entry = std::make_unique<CJobTimeEntry>(m_pJob, m_pDayList, m_nIndex, m_pSettings->GetTimeFormat());
  QLineEdit* start = TimeEdit(*this, kStartEdit);
  QLineEdit* end = TimeEdit(*this, kEndEdit);
  if (start != nullptr && end != nullptr) {
    // These hooks are connected before the initial texts are placed, so placing the texts fires
    // them; the flags are reset at the end of this method for that reason.
    QObject::connect(start, &QLineEdit::textChanged, start, [this] { m_bStartEdited = true; });
    QObject::connect(end, &QLineEdit::textChanged, end, [this] {
      m_bEndEdited = true;
      UpdateNewDayCheck();
    });
  }
  SetDlgItemText(kStartEdit, m_entry->GetInitialStartText().GetBuffer());
  SetDlgItemText(kEndEdit, m_entry->GetInitialEndText().GetBuffer());
  // An activity that already ends on the next day starts with the box checked and locked, and
  // UpdateNewDayCheck passes that lock to the entry.
  if (m_entry->IsInitiallyNextDay()) {
    CheckDlgButton(kNewDayCheck, kChecked);
    m_bNextDayLocked = true;
  }
  UpdateNewDayCheck();
  // Placing the texts counted as edits.
  m_bStartEdited = false;
  m_bEndEdited = false;
  return TRUE;
}

CStringLean CPropJobTimes::EditText(int editId) const {
  CString text;
  GetDlgItemText(editId, text);
  return CStringLean(text.GetString());
}

void CPropJobTimes::UpdateNewDayCheck() {
  if (CWnd* box = GetDlgItem(kNewDayCheck); box != nullptr && m_entry != nullptr) {
    // The entry decides from the lock and the current end text; this runs once at start-up and
    // again on each change of the end edit.
    box->EnableWindow(m_entry->IsNewDayCheckEnabled(m_bNextDayLocked, EditText(kEndEdit)) ? TRUE : FALSE);
  }
}

void CPropJobTimes::OnNewDayClicked() {
  // The end is read again on OK, on its new date.
  m_bEndEdited = true;
}

int CPropJobTimes::GetCaretField(const CStringLean& text, int caret) { return CJobTimeEntry::GetCaretField(text, caret); }

LRESULT CPropJobTimes::OnNotify(const NMHDR& header) {
  if (header.code != UDN_DELTAPOS) {
    return 0;
  }
  const int delta = reinterpret_cast<const NMUPDOWN&>(header).iDelta;
  if (header.idFrom == static_cast<UINT_PTR>(kStartSpin)) {
    OnSpin(kStartEdit, delta);
  } else if (header.idFrom == static_cast<UINT_PTR>(kEndSpin)) {
    OnSpin(kEndEdit, delta);
  }
  return 0;
}

void CPropJobTimes::OnSpin(int editId, int delta) {
  QLineEdit* edit = TimeEdit(*this, editId);
  if (edit == nullptr || m_entry == nullptr) {
    return;
  }
  // With no selection both bounds are the caret, so the entry sees an empty range at the caret.
  const int selectionStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
  const int selectionEnd = edit->hasSelectedText() ? edit->selectionEnd() : selectionStart;
  const CJobTimeEntry::Field field = editId == kStartEdit ? CJobTimeEntry::Field::kStart : CJobTimeEntry::Field::kEnd;
  const CJobTimeEntry::SpinResult result = m_entry->Spin(field, CurrentFields(), selectionStart, selectionEnd, delta);
  // Writing the stepped text fires textChanged, so a spin marks its field as edited and, for the
  // end, updates the next-day box.
  SetDlgItemText(editId, result.text.GetBuffer());
  // Equal bounds only move the caret; otherwise the range is selected by start and length, so
  // bounds 3 and 5 select two characters from position 3.
  if (result.selectionStart == result.selectionEnd) {
    edit->setCursorPosition(result.selectionStart);
  } else {
    edit->setSelection(result.selectionStart, result.selectionEnd - result.selectionStart);
  }
}

CJobTimeEntry::Fields CPropJobTimes::CurrentFields() const {
  return {EditText(kStartEdit), EditText(kEndEdit), m_bStartEdited, m_bEndEdited,
          IsDlgButtonChecked(kNewDayCheck) == kChecked};
}

CStringLean CPropJobTimes::ParseTimes() {
  if (m_entry == nullptr) {
    // A page that was never shown has no entry, so OK accepts it and changes nothing.
    return CStringLean(u"");
  }
  const UINT error = m_entry->Apply(CurrentFields());
  return CStringLean(error != 0 ? qel::LoadText(error).GetString() : u"");
}

BOOL CPropJobTimes::OnApply() {
  const CStringLean error = ParseTimes();
  // An empty text means the times were accepted and the sheet may close.
  if (error.GetLength() == 0) {
    return TRUE;
  }
  // Cancel closes the sheet with the times as they were; Retry keeps the page open.
  return qel::WarningBox(GetSafeHwnd(), error.GetBuffer(), MB_RETRYCANCEL) == IDCANCEL;
}
