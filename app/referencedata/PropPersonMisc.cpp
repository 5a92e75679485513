/*
 * Sets up the person "Divers" page on the shared visible-flag page by handing it this template's
 * header and checkbox ids and the title for each mode. It also registers the Qt form under IDD, so
 * the page's controls can be found by id.
 */
#include "app/referencedata/PropPersonMisc.h"

#include "app/dialogs/DialogTemplate.h"
#include "ui_PropPersonMisc.h"

namespace {

constexpr UINT kTitleModify = 65105;  // "Modifier personne : divers"
constexpr UINT kTitleCreate = 65106;  // "Ajouter personne : divers"

}  // namespace

CPropPersonMisc::CPropPersonMisc(int mode, CQelDevSettings* settings)
    : CQelTypeVisiblePage({IDD, kHeaderStatic, kVisibleCheck, kTitleModify, kTitleCreate}, mode, settings) {
  qel::RegisterDialogTemplate<Ui::PropPersonMisc>(IDD);
}
