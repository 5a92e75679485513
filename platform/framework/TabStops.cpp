/*
 * Works out the keyboard order of a dialog's fields from its layouts. ShownItems sorts one
 * layout's items into the order they appear on screen. Walk descends through layouts, tab widgets
 * and stacked pages, collecting widgets that take Tab focus, then appends focusable widgets that
 * no layout reached. Order moves IDOK and IDCANCEL to the end and chains the rest with
 * setTabOrder. FocusFirstField uses the same walk to pick the first usable field that is not a
 * button. Walking a tab widget also sets that tab widget's focus policy to NoFocus.
 */
#include "framework/TabStops.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <tuple>
#include <vector>

#include "framework/WindowResources.h"
#include "framework/core/WinUser.h"

namespace {

// All TabFocus bits must be set: StrongFocus passes, while a click-only policy does not.
bool TakesTab(const QWidget* widget) { return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }

// The layout's items in the order they are shown.
std::vector<QLayoutItem*> ShownItems(QLayout* layout) {
  struct Placed {
    int row;
    int column;
    int index;
    QLayoutItem* item;
  };
  std::vector<Placed> placed;
  auto* grid = qobject_cast<QGridLayout*>(layout);
  auto* form = qobject_cast<QFormLayout*>(layout);
  auto* box = qobject_cast<QBoxLayout*>(layout);
  // A reversed box gets columns 0, -1, -2 for three items, so after sorting the items come out as
  // 2, 1, 0.
  const bool reversed = box != nullptr && (box->direction() == QBoxLayout::RightToLeft ||
                                           box->direction() == QBoxLayout::BottomToTop);
  for (int i = 0; i < layout->count(); ++i) {
    int row = 0;
    // Box and other plain layouts put every item on row 0, in index order.
    int column = reversed ? -i : i;
    if (grid != nullptr) {
      int rowSpan = 0;
      int columnSpan = 0;
      // A spanning grid item sorts at its top-left cell.
      grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
    } else if (form != nullptr) {
      QFormLayout::ItemRole role = QFormLayout::LabelRole;
      form->getItemPosition(i, &row, &role);
      // LabelRole (0) sorts before FieldRole (1) in the same form row, and SpanningRole (2) after
      // both.
      column = static_cast<int>(role);
    }
    placed.push_back({row, column, i, layout->itemAt(i)});
  }
  // The sort is stable, so items at equal positions keep their layout order.
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    return std::tie(a.row, a.column) < std::tie(b.row, b.column);
  });
  std::vector<QLayoutItem*> items;
  for (const Placed& p : placed) {
    items.push_back(p.item);
  }
  return items;
}

class Walk {
 public:
  explicit Walk(QWidget* root) : root_(root) {}

  // Every field below the widget in shown order; fields outside any layout follow in the order
  // they were made.
  std::vector<QWidget*> Fields() {
    Visit(root_);
    for (QWidget* child : root_->findChildren<QWidget*>()) {
      // A combo box's list is a window of its own.
      if (TakesTab(child) && child->window() == root_->window() && !Seen(child) && !InsideSeenField(child) &&
          qobject_cast<QTabWidget*>(child) == nullptr) {
        fields_.push_back(child);
      }
    }
    return fields_;
  }

 private:
  bool Seen(const QWidget* widget) const { return std::find(fields_.begin(), fields_.end(), widget) != fields_.end(); }

  // A line edit inside a combo or spin box belongs to its field.
  bool InsideSeenField(const QWidget* widget) const {
    return std::any_of(fields_.begin(), fields_.end(),
                       [widget](const QWidget* field) { return field->isAncestorOf(widget); });
  }

  void Visit(QWidget* widget) {
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
      // The tab bar takes the focus itself: the tab widget, its focus proxy, would be a second
      // stop on the same bar.
      tabs->setFocusPolicy(Qt::NoFocus);
      Add(tabs->tabBar());
      for (int page = 0; page < tabs->count(); ++page) {
        // Every page is visited, hidden ones too, so the order also covers pages shown later.
        Visit(tabs->widget(page));
      }
    } else if (auto* stack = qobject_cast<QStackedWidget*>(widget)) {
      for (int page = 0; page < stack->count(); ++page) {
        Visit(stack->widget(page));
      }
    } else if (widget != root_ && TakesTab(widget)) {
      Add(widget);
    } else if (widget->layout() != nullptr) {
      // A non-focusable widget is only searched through its layout; children outside that layout
      // are found by the second pass in Fields.
      VisitLayout(widget->layout());
    }
  }

  void VisitLayout(QLayout* layout) {
    for (QLayoutItem* item : ShownItems(layout)) {
      if (item->widget() != nullptr) {
        Visit(item->widget());
      } else if (item->layout() != nullptr) {
        VisitLayout(item->layout());
      }
    }
  }

  void Add(QWidget* widget) {
    // The same widget can be reached twice, for example a tab bar, and keeps only its first place.
    if (!Seen(widget)) {
      fields_.push_back(widget);
    }
  }

  QWidget* root_;
  std::vector<QWidget*> fields_;
};

bool IsClosingButton(const QWidget* widget) {
  const int id = qel::ControlId(widget);
  return id == IDOK || id == IDCANCEL;
}

bool IsCommandButton(const QWidget* widget) {
  return qobject_cast<const QPushButton*>(widget) != nullptr || qobject_cast<const QToolButton*>(widget) != nullptr;
}

bool IsCheckedRadio(const QWidget* widget) {
  const auto* radio = qobject_cast<const QRadioButton*>(widget);
  return radio != nullptr && radio->isChecked();
}

}  // namespace

void qel::TabStops::Order(QWidget* window) {
  if (window == nullptr) {
    return;
  }
  std::vector<QWidget*> fields = Walk(window).Fields();
  // OK before Cancel, both after every field.
  std::stable_partition(fields.begin(), fields.end(), [](const QWidget* field) { return !IsClosingButton(field); });
  std::stable_sort(std::find_if(fields.begin(), fields.end(), IsClosingButton), fields.end(),
                   [](const QWidget* a, const QWidget* b) { return ControlId(a) < ControlId(b); });
  // With fewer than two fields, no order is set.
  for (std::size_t i = 1; i < fields.size(); ++i) {
    QWidget::setTabOrder(fields[i - 1], fields[i]);
  }
  for (QWidget* field : fields) {
    // Both classes are checked because QPlainTextEdit does not derive from QTextEdit.
    if (auto* text = qobject_cast<QPlainTextEdit*>(field)) {
      text->setTabChangesFocus(true);
    } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
      rich->setTabChangesFocus(true);
    }
  }
}

bool qel::TabStops::FocusFirstField(QWidget* area) {
  if (area == nullptr) {
    return false;
  }
  const std::vector<QWidget*> fields = Walk(area).Fields();
  QWidget* window = area->window();
  const auto usable = [window](const QWidget* field) {
    // isVisibleTo(window) excludes fields on tab pages that are not shown.
    return field->isEnabled() && field->isVisibleTo(window);
  };
  // Buttons are commands, not fields: a focused push button would take Enter from OK.
  const auto isField = [&usable](const QWidget* field) {
    return usable(field) && qobject_cast<const QTabBar*>(field) == nullptr && !IsCommandButton(field);
  };
  QWidget* focus = nullptr;
  if (const auto first = std::find_if(fields.begin(), fields.end(), isField); first != fields.end()) {
    focus = *first;
    // The search starts at the first field and stays within the same parent; if no checked radio
    // is found, the unchecked first one keeps the focus.
    if (qobject_cast<QRadioButton*>(focus) != nullptr && !IsCheckedRadio(focus)) {
      // Tab enters a group of radio buttons at its checked button.
      for (auto it = first; it != fields.end(); ++it) {
        if (IsCheckedRadio(*it) && (*it)->parentWidget() == focus->parentWidget() && usable(*it)) {
          focus = *it;
          break;
        }
      }
    }
  } else {
    // Without a field: the default button, when it is in the area.
    const auto isDefault = [&usable](const QWidget* field) {
      const auto* button = qobject_cast<const QPushButton*>(field);
      return button != nullptr && button->isDefault() && usable(field);
    };
    const auto button = std::find_if(fields.begin(), fields.end(), isDefault);
    focus = button != fields.end() ? *button : nullptr;
  }
  if (focus == nullptr) {
    return false;
  }
  // TabFocusReason makes the field react as it would to Tab, for example a line edit selecting its
  // text.
  focus->setFocus(Qt::TabFocusReason);
  return true;
}
