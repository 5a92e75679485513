/*
 * Puts one lazily created proxy style, parented to the application, on every drop-down list. It
 * answers 0 for SH_ComboBox_Popup so the list opens below its field, and passes every other hint
 * to the base style.
 */
#include "app/controls/DropDownListStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>

void CDropDownListStyle::ApplyTo(QComboBox& list) {
  static QPointer<CDropDownListStyle> shared;
  if (shared.isNull()) {
    shared = new CDropDownListStyle;  // owned by the application
    shared->setParent(qApp);
  }
  list.setStyle(shared);
}

int CDropDownListStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                  QStyleHintReturn* returned) const {
  if (hint == SH_ComboBox_Popup) {
    return 0;
  }
  return QProxyStyle::styleHint(hint, option, widget, returned);
}
