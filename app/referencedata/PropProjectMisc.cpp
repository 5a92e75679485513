/*
 * Sets up the project "Divers" page on the shared visible-flag page by handing it this template's
 * header and checkbox ids and the title for each mode. It also registers the Qt form under IDD, so
 * the page's controls can be found by id.
 */
#include "app/referencedata/PropProjectMisc.h"

#include "app/dialogs/DialogTemplate.h"
#include "ui_PropProjectMisc.h"

namespace {

constexpr UINT kTitleModify = 65069;  // "Modifier projet : divers"
constexpr UINT kTitleCreate = 65070;  // "Ajouter projet : divers"

}  // namespace

CPropProjectMisc::CPropProjectMisc(int mode, CQelDevSettings* settings)
    : CQelTypeVisiblePage({IDD, kHeaderStatic, kVisibleCheck, kTitleModify, kTitleCreate}, mode, settings) {
  qel::RegisterDialogTemplate<Ui::PropProjectMisc>(IDD);
}
