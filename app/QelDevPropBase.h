#pragma once
// The base of the program's property pages: the same header line as the dialogs (the page's
// title in bold, in the active caption's colour, a rule under it across the whole width)
// where the page's header static marks it, and a hook to lay the controls out when the page
// changes size (ResizeControls). The painting of the header is shared with the day view
// (CreatePageHeaderFont, PaintPageHeader).
//
// The device's pages also made a hidden input-panel preference window ("SIPPREF") so that the
// soft keyboard came up with them; a desktop has no such panel, and the pages make none.

#include <QFont>

#include <memory>
#include <optional>

#include "framework/PropertyPage.h"
#include "framework/core/String.h"

class QPainter;

namespace qel {
class ContentResizeWatcher;
}

class CQelDevPropBase : public CPropertyPage {
 public:
  CQelDevPropBase();
  CQelDevPropBase(UINT nIDTemplate, UINT nIDCaption);
  ~CQelDevPropBase() override;

  // Called with the size of the area of the template's controls whenever it changes. Nothing
  // in the base.
  virtual void ResizeControls(int cx, int cy);

  // A copy of the painter's font, bold (weight 700) or regular (400), italic as asked; none
  // without a painter.
  static std::optional<QFont> CreatePageHeaderFont(const QPainter* pDC, BOOL bBold, BOOL bItalic);
  // With the header static's rectangle in the window's client coordinates: a rule from the left
  // edge to the right one, as far below the static as the static lies from the left; then the
  // text in the font, transparently, in the active caption's colour, on one line, vertically
  // centred, from the static's left and top to the client's right less twice the static's left
  // offset and the static's bottom. Nothing when any of them is missing.
  static void PaintPageHeader(const CWnd* pWnd, QPainter* pDC, const CWnd* pHeaderStatic, const QFont* pFont,
                              const CString& text);

  BOOL OnInitDialog() override;

  // The header line's text and the static that marks its place (null before it is set).
  const CString& GetHeaderTitle() const { return m_strHeaderTitle; }
  CWnd* GetHeaderStatic() const { return m_pHeaderStatic; }

 protected:
  // Marks the header's place (CQelDevDlgBase::PrepareHeaderStatic).
  void SetHeaderStatic(CWnd* pHeaderStatic);
  // The header, while the page is shown.
  void OnPaint() override;
  // Drops the header font.
  void OnDestroy() override;

  CString m_strHeaderTitle;
  CWnd* m_pHeaderStatic = nullptr;

 private:
  std::optional<QFont> m_headerFont;
  std::unique_ptr<qel::ContentResizeWatcher> m_resizeWatcher;
};
