#pragma once
// The look of a drop-down list of thousands of entries: the list opens below its field, showing
// as many entries as fit, rather than over the field and as wide as its widest entry. For the
// latter the desktop's style measures every entry's text each time the list opens (a third of a
// second at 30,000 projects); this way only the entries shown are looked at.

#include <QProxyStyle>

class QComboBox;

class CDropDownListStyle : public QProxyStyle {
 public:
  // Gives the list this look: the application's style but for that, one style for every list.
  static void ApplyTo(QComboBox& list);

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override;

 private:
  CDropDownListStyle() = default;
};
