/*
 * Builds a sheet page from its ids, picking the header title by the sheet's mode. It binds the
 * header static and, when the page opens, passes the visible check box and the edited list to the
 * shared-flag helpers. On apply it hands them the same box and list again to write the flag back
 * into the items.
 */
#include "app/referencedata/QelTypeVisiblePage.h"

#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "app/referencedata/MultiItemFields.h"
#include "app/referencedata/QelTypePropSheet.h"
#include "framework/DataExchange.h"

namespace {

constexpr UINT kTabCaption = 65071;  // "Divers"

}  // namespace

CQelTypeVisiblePage::CQelTypeVisiblePage(const Ids& ids, int mode, CQelDevSettings* /*settings*/)
    : CQelDevPropBase(ids.page, kTabCaption), m_ids(ids) {
  // Only the modify mode takes titleModify; every other mode shows the create title.
  m_strHeaderTitle.LoadString(mode == CQelTypePropSheet::kModeModify ? ids.titleModify : ids.titleCreate);
}

void CQelTypeVisiblePage::DoDataExchange(CDataExchange* pDX) {
  CQelDevPropBase::DoDataExchange(pDX);
  DDX_Control(pDX, m_ids.headerStatic, m_headerStatic);
}

BOOL CQelTypeVisiblePage::OnInitDialog() {
  CQelDevPropBase::OnInitDialog();
  SetHeaderStatic(&m_headerStatic);
  // The getter reads each item's own flag, so the box reflects every edited item rather than the
  // first one.
  CMultiItemFields::ShowSharedFlag(this, m_ids.visibleCheck, m_pList,
                                    [](const CQelTypeLean& item) { return item.IsVisible(); });
  return TRUE;
}

BOOL CQelTypeVisiblePage::OnApply() {
  CMultiItemFields::ApplySharedFlag(this, m_ids.visibleCheck, m_pList,
                                     [](CQelTypeLean& item, bool on) { item.SetVisible(on); });
  return TRUE;
}
