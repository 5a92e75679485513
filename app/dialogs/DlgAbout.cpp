/*
 * Builds the About box. The constructor registers its form. OnInitDialog either closes the dialog
 * at once, or works out the version and date texts, runs the base initialisation, and then puts
 * the texts into their statics. OnPaint draws the product line and the three labels itself, each
 * inside the rectangle of its placeholder control.
 */
#include "app/dialogs/DlgAbout.h"

#include <QPainter>

#include "app/dialogs/DialogTemplate.h"
#include "framework/DataExchange.h"
#include "ui_DlgAbout.h"

namespace {

// Control ids from the form, each bound to its CWnd member in DoDataExchange.
constexpr int kProductStatic = 1034;
constexpr int kDateStatic = 1033;
constexpr int kDateLabelStatic = 1031;
constexpr int kAuthorLabelStatic = 1030;
constexpr int kVersionStatic = 1032;
constexpr int kVersionLabelStatic = 1029;

// String table ids, loaded each time the dialog paints.
constexpr UINT kVersionLabelText = 65028;  // "Version:"
constexpr UINT kAuthorLabelText = 65029;   // "Auteur:"
constexpr UINT kDateLabelText = 65030;     // "Dernière modification:"
constexpr UINT kBuildText = 65031;         // "build"
constexpr UINT kProductLineText = 65032;   // "Quellorax pour Linux"

// The compiler's date of this file's build: the program's build date.
constexpr char kBuildDate[] = __DATE__;

}  // namespace

CDlgAbout::CDlgAbout(CQelDevSettings* settings, BOOL closeAtOnce)
    : CQelDevDlgBase(IDD, nullptr, settings, nullptr), m_bCloseAtOnce(closeAtOnce) {
  qel::RegisterDialogTemplate<Ui::DlgAbout>(IDD);
}

CString CDlgAbout::FormatVersionText(const QelFileVersion& version) {
  CString build;
  // The word "build" comes from the string table, so it follows the resources rather than the
  // code.
  build.LoadString(kBuildText);
  CString text;
  text.Format(u"%d.%d (%s %d)", version.major, version.minor, build.GetString(), version.build);
  return text;
}

CStringLean CDlgAbout::GetProgramFilePath() const { return GetModuleFileNameText(nullptr); }

void CDlgAbout::DoDataExchange(CDataExchange* pDX) {
  CQelDevDlgBase::DoDataExchange(pDX);
  DDX_Control(pDX, kProductStatic, m_productStatic);
  DDX_Control(pDX, kDateStatic, m_dateStatic);
  DDX_Control(pDX, kDateLabelStatic, m_dateLabelStatic);
  DDX_Control(pDX, kAuthorLabelStatic, m_authorLabelStatic);
  DDX_Control(pDX, kVersionStatic, m_versionStatic);
  DDX_Control(pDX, kVersionLabelStatic, m_versionLabelStatic);
}

BOOL CDlgAbout::OnInitDialog() {
  if (m_bCloseAtOnce) {
    // WM_CLOSE is sent before any text is read or the base initialisation runs, so no control is
    // filled, and TRUE is still returned.
    SendMessage(WM_CLOSE);
    return TRUE;
  }
  // __DATE__ has the compiler's "Mmm dd yyyy" form, which GetBuildDateText turns into the date
  // text shown.
  m_strDate = CString(GetBuildDateText(kBuildDate).GetBuffer());
  const CStringLean programFile = GetProgramFilePath();
  // The version comes from the program file's own version data, read on each initialisation.
  m_strVersion = FormatVersionText(CQelUtilLean::GetFileVersion(programFile.GetBuffer()));
  CQelDevDlgBase::OnInitDialog();
  m_versionStatic.SetWindowText(m_strVersion);
  m_dateStatic.SetWindowText(m_strDate);
  // Qt centres a dialog on its owner (or the screen) when it is shown.
  return TRUE;
}

void CDlgAbout::OnPaint() {
  // Without a widget there is nothing to paint on, so nothing is drawn.
  if (GetWidget() == nullptr) {
    return;
  }
  QPainter painter(GetWidget());
  DrawTextAt(painter, m_productStatic, kProductLineText);
  DrawTextAt(painter, m_versionLabelStatic, kVersionLabelText);
  DrawTextAt(painter, m_authorLabelStatic, kAuthorLabelText);
  DrawTextAt(painter, m_dateLabelStatic, kDateLabelText);
}

void CDlgAbout::DrawTextAt(QPainter& painter, CWnd& placeholder, UINT textId) {
  RECT rect{};
  // Only the placeholder's rectangle in dialog coordinates is used, not its text; the text comes
  // from the string table.
  GetControlRect(rect, this, &placeholder);
  CString text;
  text.LoadString(textId);
  DrawHeaderText(&painter, rect, text);
}
