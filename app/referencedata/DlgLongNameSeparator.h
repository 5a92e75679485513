#pragma once
// The separator that joins the names of a project's ancestors in its long name: a point, a
// slash, or any other text of up to four characters ("Autre :", a point when left empty).
// Giving the edit the focus chooses "Autre :". Cancel keeps the separator it was given.

#include "QelCommon/StringLean.h"
#include "app/QelDevDlgBase.h"

class CQelDevSettings;

class CDlgLongNameSeparator : public CQelDevDlgBase {
 public:
  static constexpr UINT IDD = 161;
  static constexpr int kHeaderStatic = 1094;
  static constexpr int kPointRadio = 1091;
  static constexpr int kSlashRadio = 1092;
  static constexpr int kOtherRadio = 1093;
  static constexpr int kOtherEdit = 1087;
  static constexpr int kOtherMaxLength = 4;

  CDlgLongNameSeparator(const CStringLean& separator, CQelDevSettings* settings, CWnd* parent);

  // The separator chosen (after OK), else the one given.
  CStringLean GetSeparator() const { return m_separator; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  CStringLean m_separator;
};
