/*
 * The "Nom" page of the activity-type sheet. It hands its dialog id, control ids and both title
 * strings to CQelTypeNamePage, then registers the dialog template under IDD.
 */
#include "app/referencedata/PropWorkTypeName.h"

#include "app/dialogs/DialogTemplate.h"
#include "ui_PropWorkTypeName.h"

namespace {

constexpr UINT kTitleModify = 65096;  // "Modifier type d'activité : nom"
constexpr UINT kTitleCreate = 65097;  // "Ajouter type d'activité : nom"

}  // namespace

CPropWorkTypeName::CPropWorkTypeName(int mode, CQelDevSettings* settings)
    : CQelTypeNamePage({IDD, kHeaderStatic, kNameEdit, kCommentEdit, kTitleModify, kTitleCreate}, mode, settings) {
  qel::RegisterDialogTemplate<Ui::PropWorkTypeName>(IDD);
}
