/*
 * Sets up the project "Nom" page on the shared name page by handing it the header, name and
 * comment ids and the title for each mode. It also registers the Qt form under IDD.
 */
#include "app/referencedata/PropProjectName.h"

#include "app/dialogs/DialogTemplate.h"
#include "ui_PropProjectName.h"

namespace {

constexpr UINT kTitleModify = 65066;  // "Modifier projet : nom"
constexpr UINT kTitleCreate = 65068;  // "Ajouter projet : nom"

}  // namespace

CPropProjectName::CPropProjectName(int mode, CQelDevSettings* settings)
    : CQelTypeNamePage({IDD, kHeaderStatic, kNameEdit, kCommentEdit, kTitleModify, kTitleCreate}, mode, settings) {
  qel::RegisterDialogTemplate<Ui::PropProjectName>(IDD);
}
