/*
 * Gives property pages a painted header line and a resize hook. OnInitDialog attaches a watcher
 * whose callback forwards every size change to the virtual ResizeControls. OnPaint builds a bold
 * header font from the page's painter the first time it is needed, then draws the title beside the
 * static that SetHeaderStatic stored. OnDestroy and the destructor drop the font and the watcher.
 */
#include "app/QelDevPropBase.h"

#include <QPainter>
#include <QWidget>

#include "app/controls/ContentResizeWatcher.h"
#include "app/QelDevDlgBase.h"
#include "wince/Display.h"

namespace {

QColor ToQColor(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

}  // namespace

CQelDevPropBase::CQelDevPropBase() = default;

CQelDevPropBase::CQelDevPropBase(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage(nIDTemplate, nIDCaption) {}

// The watcher's callback captures this, so it is dropped before the rest of the page is torn down.
CQelDevPropBase::~CQelDevPropBase() { m_resizeWatcher.reset(); }

BOOL CQelDevPropBase::OnInitDialog() {
  const BOOL result = CPropertyPage::OnInitDialog();
  // The watcher is made only after the base has initialised, on the page's widget. The lambda
  // holds a raw this, which is why OnDestroy and the destructor reset it.
  m_resizeWatcher = std::make_unique<qel::ContentResizeWatcher>(GetWidget(), [this](int cx, int cy) {
    ResizeControls(cx, cy);
  });
  return result;
}

void CQelDevPropBase::ResizeControls(int /*cx*/, int /*cy*/) {}

std::optional<QFont> CQelDevPropBase::CreatePageHeaderFont(const QPainter* pDC, BOOL bBold, BOOL bItalic) {
  if (pDC == nullptr) {
    return std::nullopt;
  }
  return CQelDevDlgBase::CreateHeaderFont(pDC, bBold, bItalic);
}

void CQelDevPropBase::PaintPageHeader(const CWnd* pWnd, QPainter* pDC, const CWnd* pHeaderStatic, const QFont* pFont,
                                      const CString& text) {
  if (pWnd == nullptr || pDC == nullptr || pHeaderStatic == nullptr || pFont == nullptr ||
      pHeaderStatic->GetWidget() == nullptr || pWnd->GetWidget() == nullptr) {
    return;
  }
  RECT header{0, 0, 0, 0};
  CQelDevDlgBase::GetControlRect(header, pWnd, pHeaderStatic);
  RECT client;
  pWnd->GetClientRect(&client);
  pDC->save();
  // Example: a static with left 4 and bottom 20 puts the rule at y 24.
  const int ruleY = header.bottom + header.left;
  pDC->setPen(ToQColor(GetSysColor(COLOR_WINDOWTEXT)));
  pDC->drawLine(0, ruleY, client.right, ruleY);
  pDC->setFont(*pFont);
  pDC->setPen(ToQColor(GetSysColor(COLOR_ACTIVECAPTION)));
  // QRect's corner points are inclusive, hence the -1s. With client right 240 and a left of 4, the
  // text box spans x 4 to 231.
  const QRect place(QPoint(header.left, header.top), QPoint(client.right - 2 * header.left - 1, header.bottom - 1));
  pDC->drawText(place, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text.ToQString());
  pDC->restore();
}

void CQelDevPropBase::SetHeaderStatic(CWnd* pHeaderStatic) {
  m_pHeaderStatic = pHeaderStatic;
  CQelDevDlgBase::PrepareHeaderStatic(pHeaderStatic, m_strHeaderTitle);
}

void CQelDevPropBase::OnPaint() {
  QWidget* page = GetWidget();
  if (page == nullptr || !page->isVisible() || m_pHeaderStatic == nullptr || m_pHeaderStatic->GetWidget() == nullptr) {
    return;
  }
  QPainter painter(page);
  if (!m_headerFont.has_value()) {
    // Built once from the first painter and kept until OnDestroy.
    m_headerFont = CreatePageHeaderFont(&painter, TRUE, FALSE);
  }
  PaintPageHeader(this, &painter, m_pHeaderStatic, m_headerFont ? &*m_headerFont : nullptr, m_strHeaderTitle);
}

void CQelDevPropBase::OnDestroy() {
  CPropertyPage::OnDestroy();
  m_headerFont.reset();
  m_resizeWatcher.reset();
}
