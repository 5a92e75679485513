/*
 * Finds what a shown window fails to show whole, and reports each case as a line of text. CutTexts
 * walks the window and its visible descendants and measures labels, buttons, group boxes, tab bars
 * and the painted dialog title against the room each gets; it also reports bars with entries
 * behind an extension button. CutColumnHeaders does the same for visible header views.
 * FieldsInShownOrder sorts the Tab-focusable fields top to bottom, then left to right, and both
 * FocusFault and TabOrderFault measure against that order. TabOrderFault moves the focus with real
 * Tab key presses, and an empty result from any of these means nothing was found.
 */
#include "LayoutFaults.h"

#include "ListColumnsTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

#include "app/QelDevDlgBase.h"
#include "app/QelDevPropBase.h"
#include "framework/WindowResources.h"
#include "framework/Wnd.h"

namespace qel::test {

namespace {

QString Describe(const QWidget* widget) {
  QString name = QString::fromLatin1(widget->metaObject()->className());
  if (!widget->objectName().isEmpty()) {
    name += QLatin1Char(' ') + widget->objectName();
  }
  // The control id is added only when ControlId gives a nonzero value, e.g. "QLabel #1021".
  if (const int id = ControlId(widget); id != 0) {
    name += QStringLiteral(" #%1").arg(id);
  }
  return name;
}

// The text as shown: "&&" is an ampersand, a single "&" marks the mnemonic.
QString Shown(QString text) {
  // A placeholder holds each doubled ampersand while the single ones are removed: "&Save && Close"
  // becomes "Save & Close".
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

int WidestLine(const QFontMetrics& metrics, const QString& text) {
  int widest = 0;
  // A text with line breaks needs the width of its longest line, not of the whole string.
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  return widest;
}

QString Cut(const QWidget* widget, const QString& text, int needed, int room) {
  return QStringLiteral("%1 \"%2\": needs %3 px, has %4").arg(Describe(widget), text).arg(needed).arg(room);
}

void CheckLabel(const QLabel* label, QStringList& faults) {
  const QString text = label->text();
  // Empty, word-wrapped and rich-text labels are skipped, because in those the width of the raw
  // text is not what is drawn.
  if (text.isEmpty() || label->wordWrap() ||
      (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(text))) {
    return;
  }
  // Mnemonic marks are stripped only when the label has a buddy; otherwise the text is measured as
  // it stands.
  const QString shown = label->buddy() != nullptr ? Shown(text) : text;
  const QFontMetrics metrics = label->fontMetrics();
  // The margin counts on both sides and the indent once; a negative indent counts as 0.
  const int margins = 2 * label->margin() + std::max(label->indent(), 0);
  const int needed = WidestLine(metrics, shown) + margins;
  const QRect room = label->contentsRect();
  if (needed > room.width()) {
    faults << Cut(label, shown, needed, room.width());
  }
  const int lines = static_cast<int>(shown.count(QLatin1Char('\n'))) + 1;
  // Line leading is allowed as slack: two 16 px lines need 32 px, yet a 31 px room passes when the
  // leading is at least 1.
  if (metrics.height() * lines > room.height() + metrics.leading()) {
    faults << QStringLiteral("%1 \"%2\": %3 px high, has %4").arg(Describe(label), shown)
                  .arg(metrics.height() * lines).arg(room.height());
  }
}

void CheckButton(QAbstractButton* button, QStringList& faults) {
  const QString text = Shown(button->text());
  // Tool buttons are not measured.
  if (text.isEmpty() || qobject_cast<QToolButton*>(button) != nullptr) {
    return;
  }
  QStyle::SubElement contents = QStyle::SE_PushButtonContents;
  if (qobject_cast<QCheckBox*>(button) != nullptr) {
    contents = QStyle::SE_CheckBoxContents;
  } else if (qobject_cast<QRadioButton*>(button) != nullptr) {
    contents = QStyle::SE_RadioButtonContents;
  }
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  // The room is the style's contents rectangle for the kind of button: a check box, a radio button
  // or a push button.
  const QRect room = button->style()->subElementRect(contents, &option, button);
  int needed = WidestLine(button->fontMetrics(), text);
  if (!button->icon().isNull()) {
    // An icon takes its width plus 4 px of spacing from the room.
    needed += button->iconSize().width() + 4;
  }
  if (needed > room.width()) {
    faults << Cut(button, text, needed, room.width());
  }
}

void CheckGroupBox(const QGroupBox* group, QStringList& faults) {
  // The group box's own minimum size hint accounts for its title and frame; a box narrower than
  // that cuts its title.
  if (!group->title().isEmpty() && group->minimumSizeHint().width() > group->width()) {
    faults << Cut(group, Shown(group->title()), group->minimumSizeHint().width(), group->width());
  }
}

void CheckTabBar(const QTabBar* bar, QStringList& faults) {
  // One visible scroll arrow is enough to report the whole bar, once.
  for (const QToolButton* arrow : bar->findChildren<QToolButton*>()) {
    if (arrow->isVisible()) {
      faults << QStringLiteral("%1: tabs behind scroll arrows").arg(Describe(bar));
      break;
    }
  }
  for (int i = 0; i < bar->count(); ++i) {
    const QString text = Shown(bar->tabText(i));
    const QRect tab = bar->tabRect(i);
    const int needed = bar->fontMetrics().horizontalAdvance(text) +
                       bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    // A tab is cut when it is narrower than its text plus the style's tab spacing, or when it
    // reaches past either edge of the bar; the room reported is the part of the tab inside the
    // bar.
    if (tab.width() < needed || tab.right() >= bar->width() + 1 || tab.left() < 0) {
      faults << Cut(bar, text, needed, std::min(tab.width(), bar->width() - std::max(tab.left(), 0)));
    }
  }
}

void CheckHeader(const QHeaderView* header, QStringList& faults) {
  for (const QString& cut : CutHeaderSections(header)) {
    faults << Describe(header) + QLatin1Char(' ') + cut;
  }
}

// The bars show what does not fit behind an extension button.
void CheckExtensionButtons(QWidget* window, QStringList& faults) {
  for (QWidget* bar : window->findChildren<QWidget*>()) {
    if (qobject_cast<QMenuBar*>(bar) == nullptr && qobject_cast<QToolBar*>(bar) == nullptr) {
      continue;
    }
    for (const QToolButton* button : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
      // Only visible direct tool buttons whose object name ends in "_ext_button" count.
      if (button->isVisible() && button->objectName().endsWith(QStringLiteral("_ext_button"))) {
        faults << QStringLiteral("%1: entries hidden behind its extension arrow").arg(Describe(bar));
      }
    }
  }
}

// The bold title line our dialogs draw above their controls: it runs from the marker control's
// left edge to the window's right edge less twice that margin.
template <class Base>
void CheckPaintedHeader(QWidget* widget, QStringList& faults) {
  auto* owner = dynamic_cast<Base*>(CWnd::FromWidget(widget));
  // Only widgets whose CWnd is of type Base and has a header control with a widget and a non-empty
  // title are checked.
  if (owner == nullptr || owner->GetHeaderStatic() == nullptr || owner->GetHeaderStatic()->GetWidget() == nullptr ||
      owner->GetHeaderTitle().IsEmpty()) {
    return;
  }
  RECT header{0, 0, 0, 0};
  // The header control's rectangle in the owner's coordinates; its left edge serves as the margin.
  CQelDevDlgBase::GetControlRect(header, owner, owner->GetHeaderStatic());
  QFont bold = widget->font();
  bold.setBold(true);
  const QString title = owner->GetHeaderTitle().ToQString();
  const int needed = QFontMetrics(bold).horizontalAdvance(title);
  // Here the room is the width less three times the left edge: a 300 px window with an 8 px left
  // edge leaves 276 px.
  const int room = widget->width() - 2 * header.left - header.left;
  if (needed > room) {
    faults << Cut(widget, title, needed, room);
  }
}

// A tab bar and its scroll arrows are the sheet's, not fields.
bool IsField(const QWidget* widget, const QWidget* window) {
  // A field is in this window, visible, enabled, takes Tab focus, is neither a tab bar nor a tab
  // bar's child, and hands its focus to no proxy.
  return widget->window() == window && widget->isVisible() && widget->isEnabled() &&
         (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && qobject_cast<const QTabBar*>(widget) == nullptr &&
         qobject_cast<const QTabBar*>(widget->parentWidget()) == nullptr && widget->focusProxy() == nullptr;
}

QRect PlaceIn(const QWidget* widget, const QWidget* window) {
  // Each position is mapped into the window so that fields in different containers can be
  // compared.
  return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// Shown before: ends above the other's top, or shares its row and starts further left.
bool ShownBefore(const QRect& a, const QRect& b) {
  if (a.bottom() < b.top()) {
    return true;
  }
  if (b.bottom() < a.top()) {
    return false;
  }
  // Rectangles whose heights overlap count as one row and are ordered by their left edge.
  return a.left() < b.left();
}

bool InSameRadioGroup(const QWidget* a, const QWidget* b) {
  const auto* first = qobject_cast<const QRadioButton*>(a);
  const auto* second = qobject_cast<const QRadioButton*>(b);
  // Auto-exclusive radio buttons with the same parent form a group; Tab reaches only one of them.
  return first != nullptr && second != nullptr && first->autoExclusive() && second->autoExclusive() &&
         first->parentWidget() == second->parentWidget();
}

// The button of the group that Tab reaches: the checked one, else the first.
bool IsGroupsEntry(const QWidget* widget, const QList<QWidget*>& fields) {
  const auto* radio = qobject_cast<const QRadioButton*>(widget);
  // Any widget that is not a radio button, and any checked radio button, is an entry. An unchecked
  // radio button is one only if no other button in its group is checked.
  if (radio == nullptr || radio->isChecked()) {
    return true;
  }
  for (const QWidget* other : fields) {
    if (other != widget && InSameRadioGroup(widget, other) && qobject_cast<const QRadioButton*>(other)->isChecked()) {
      return false;
    }
  }
  return true;
}

QString Names(const QList<QWidget*>& widgets) {
  QStringList names;
  for (const QWidget* widget : widgets) {
    names << Describe(widget);
  }
  return names.join(QStringLiteral(", "));
}

}  // namespace

QStringList CutTexts(QWidget* window) {
  QStringList faults;
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  // The window itself is included, so a painted title on the dialog widget is checked too.
  widgets.prepend(window);
  for (QWidget* widget : widgets) {
    if (!widget->isVisible()) {
      continue;
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      CheckLabel(label, faults);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      CheckButton(button, faults);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      CheckGroupBox(group, faults);
    } else if (auto* bar = qobject_cast<QTabBar*>(widget)) {
      CheckTabBar(bar, faults);
    }
    // The painted-title check runs for every visible widget in addition to the check for its kind.
    CheckPaintedHeader<CQelDevDlgBase>(widget, faults);
    CheckPaintedHeader<CQelDevPropBase>(widget, faults);
  }
  CheckExtensionButtons(window, faults);
  return faults;
}

QStringList CutColumnHeaders(QWidget* window) {
  QStringList faults;
  for (QHeaderView* header : window->findChildren<QHeaderView*>()) {
    if (header->isVisible()) {
      CheckHeader(header, faults);
    }
  }
  return faults;
}

QList<QWidget*> FieldsInShownOrder(QWidget* window) {
  QList<QWidget*> fields;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (IsField(widget, window)) {
      fields << widget;
    }
  }
  // A stable sort keeps the order of findChildren for fields that compare equal.
  std::stable_sort(fields.begin(), fields.end(), [window](const QWidget* a, const QWidget* b) {
    return ShownBefore(PlaceIn(a, window), PlaceIn(b, window));
  });
  return fields;
}

QString FocusFault(QWidget* window) {
  const QList<QWidget*> fields = FieldsInShownOrder(window);
  const auto isEntry = [](const QWidget* field) {
    const auto* button = qobject_cast<const QPushButton*>(field);
    return button == nullptr || button->isDefault();
  };
  const auto input = std::find_if(fields.begin(), fields.end(), [](const QWidget* field) {
    return qobject_cast<const QPushButton*>(field) == nullptr;
  });
  // The first field that is not a push button should get the focus; with only push buttons, the
  // first default button or nothing.
  const auto entry = input != fields.end() ? input : std::find_if(fields.begin(), fields.end(), isEntry);
  if (entry == fields.end()) {
    return {};
  }
  QWidget* focus = QApplication::focusWidget();
  QWidget* first = *entry;
  // In a radio group, the focus may rest on the group's entry instead of on the first button
  // shown.
  if (focus == first || (focus != nullptr && InSameRadioGroup(focus, first) && IsGroupsEntry(focus, fields))) {
    return {};
  }
  return QStringLiteral("the focus is on %1, not on the first field %2")
      .arg(focus != nullptr ? Describe(focus) : QStringLiteral("nothing"), Describe(first));
}

QString TabOrderFault(QWidget* window) {
  QList<QWidget*> expected;
  const QList<QWidget*> fields = FieldsInShownOrder(window);
  // Each radio group is expected once, at its entry; the other buttons of the group are left out.
  for (QWidget* field : fields) {
    if (IsGroupsEntry(field, fields) &&
        std::none_of(expected.begin(), expected.end(), [field](const QWidget* seen) {
          return InSameRadioGroup(seen, field);
        })) {
      expected << field;
    }
  }
  if (expected.isEmpty()) {
    return {};
  }
  // The walk starts from the first expected field, whatever had the focus before.
  expected.front()->setFocus(Qt::TabFocusReason);
  QList<QWidget*> reached{QApplication::focusWidget()};
  // The bound of expected.size() + 5 steps ends a Tab cycle that never comes back to its start.
  for (int step = 0; step < expected.size() + 5; ++step) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
      break;
    }
    QTest::keyClick(focus, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    // The walk stops when Tab comes back to where it started or the focus is lost.
    if (next == reached.front() || next == nullptr) {
      break;
    }
    // Tab bars are passed over, as IsField leaves them out of the expected order.
    if (qobject_cast<QTabBar*>(next) == nullptr) {
      reached << next;
    }
  }
  // The focus is put back on the first field, so the Tab presses leave the window where this walk
  // began.
  expected.front()->setFocus(Qt::TabFocusReason);
  // The order must match exactly: reaching A, C, B where A, B, C is shown reports both lists.
  if (reached == expected) {
    return {};
  }
  return QStringLiteral("Tab goes %1; shown order %2").arg(Names(reached), Names(expected));
}

}  // namespace qel::test
