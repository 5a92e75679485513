#pragma once
// The dialogs' layouts are Qt Designer forms (res/dialogs/*.ui) compiled into Ui:: classes.
// Each dialog registers its form under its template id the first time one is made, so the
// framework builds the form's controls (with their control ids) into the dialog window.

#include <QWidget>

#include "framework/WindowResources.h"

namespace qel {

template <class Form>
void RegisterDialogTemplate(UINT id) {
  static const bool registered = [id] {
    WindowResources::RegisterDialog(id, [](QWidget* content) { Form().setupUi(content); });
    return true;
  }();
  static_cast<void>(registered);
}

}  // namespace qel
