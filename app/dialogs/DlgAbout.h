#pragma once
// The About box: the product line, the program's version read from its own file, and its
// build date as a long date. In its close-at-once mode (the end of start-up and the toolbar
// rebuild run it so) the dialog closes itself while it is being created: it never shows or
// paints, and its modal run ends at once.

#include "QelCommon/QelUtilLean.h"
#include "QelCommon/StringLean.h"
#include "app/QelDevDlgBase.h"

class CQelDevSettings;

class CDlgAbout : public CQelDevDlgBase {
 public:
  static constexpr UINT IDD = 100;

  CDlgAbout(CQelDevSettings* settings, BOOL closeAtOnce);

  // "1.2 (build 34)" for the file version 1.2.0.34.
  static CString FormatVersionText(const QelFileVersion& version);

  const CString& GetVersionText() const { return m_strVersion; }
  const CString& GetDateText() const { return m_strDate; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Draws the product line and the labels in the header style, in place of the header.
  void OnPaint() override;
  // The file whose version is shown: the running program.
  virtual CStringLean GetProgramFilePath() const;

 private:
  void DrawTextAt(QPainter& painter, CWnd& placeholder, UINT textId);

  CWnd m_productStatic;       // 1034, drawn
  CWnd m_dateStatic;          // 1033
  CWnd m_dateLabelStatic;     // 1031, drawn
  CWnd m_authorLabelStatic;   // 1030, drawn
  CWnd m_versionStatic;       // 1032
  CWnd m_versionLabelStatic;  // 1029, drawn
  CString m_strDate;
  CString m_strVersion;
  BOOL m_bCloseAtOnce;
};
