/*
 * Keeps a list of bar windows laid upward from the bottom of a parent's content area. Init and
 * each AddBar measure the area into area_ and hang an event filter on it, so a resize of the area
 * re-measures and restacks the bars. AddBar also moves the bar onto the area widget, first pulling
 * a toolbar out of its main window. RemoveBar only hides and drops a bar; the others keep their
 * places until the next restack.
 */
#include "app/toolbar/BottomBarStack.h"

#include <QEvent>
#include <QMainWindow>
#include <QObject>
#include <QToolBar>
#include <QWidget>

#include <functional>

#include "QelCommon/QelUtilLean.h"
#include "framework/Wnd.h"

namespace {

constexpr int kBarPadding = 8;
constexpr int kHighDpiBarPadding = 16;

// Stacks the bars again when the area changes its size.
class AreaWatcher : public QObject {
 public:
  explicit AreaWatcher(std::function<void()> onResize) : onResize_(std::move(onResize)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      onResize_();
    }
    // The event is passed on, not consumed, so the area still handles its own resize.
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> onResize_;
};

int WindowHeight(const CWnd* window) {
  const QWidget* widget = window->GetWidget();
  // A bar without a widget counts as zero height, both when placing bars and in the total.
  return widget != nullptr ? widget->height() : 0;
}

}  // namespace

CBottomBarStack::CBottomBarStack() = default;

CBottomBarStack::~CBottomBarStack() {
  // The area may already be destroyed, in which case the QPointer is null and no filter is
  // removed.
  if (watchedArea_ != nullptr && areaWatcher_ != nullptr) {
    watchedArea_->removeEventFilter(areaWatcher_.get());
  }
}

void CBottomBarStack::Init(CWnd* parent) {
  parent_ = parent;
  MeasureArea();
  WatchArea();
}

QWidget* CBottomBarStack::AreaWidget() const {
  QWidget* widget = parent_ != nullptr ? parent_->GetWidget() : nullptr;
  // A main window's bars go over its central widget, since its own toolbars and menu lie outside
  // the view.
  if (auto* window = qobject_cast<QMainWindow*>(widget); window != nullptr && window->centralWidget() != nullptr) {
    return window->centralWidget();
  }
  return widget;
}

void CBottomBarStack::MeasureArea() {
  const QWidget* area = AreaWidget();
  area_ = area != nullptr ? area->rect() : QRect();
}

int CBottomBarStack::AvailableBottom() const { return area_.top() + area_.height(); }

void CBottomBarStack::WatchArea() {
  QWidget* area = AreaWidget();
  // Keeps the filter installed once per area; when a frame's central widget appears later, the
  // filter moves over to it.
  if (area == watchedArea_) {
    return;
  }
  if (watchedArea_ != nullptr && areaWatcher_ != nullptr) {
    watchedArea_->removeEventFilter(areaWatcher_.get());
  }
  if (areaWatcher_ == nullptr) {
    // One watcher is made and reused for every area; it captures this, which holds because the
    // stack owns it.
    areaWatcher_ = std::make_unique<AreaWatcher>([this] {
      MeasureArea();
      Restack();
    });
  }
  watchedArea_ = area;
  if (area != nullptr) {
    area->installEventFilter(areaWatcher_.get());
  }
}

void CBottomBarStack::AdoptIntoArea(CWnd* bar) {
  QWidget* area = AreaWidget();
  QWidget* widget = bar->GetWidget();
  // A bar already on the area is left alone, so adding it again does not reparent it.
  if (area == nullptr || widget == nullptr || widget->parentWidget() == area) {
    return;
  }
  // A toolbar still held by a main window is taken out of its layout first.
  if (auto* toolBar = qobject_cast<QToolBar*>(widget)) {
    if (auto* window = qobject_cast<QMainWindow*>(widget->parentWidget())) {
      window->removeToolBar(toolBar);
    }
  }
  widget->setParent(area);
}

int CBottomBarStack::AddBar(CWnd* bar, int contentHeight) {
  if (bar == nullptr) {
    return -1;
  }
  WatchArea();  // a frame's view may have come after Init
  MeasureArea();
  AdoptIntoArea(bar);
  int below = 0;
  for (const CWnd* stacked : bars_) {
    below += WindowHeight(stacked);
  }
  bars_.push_back(bar);
  const int height = contentHeight + (IsHighDpi() ? kHighDpiBarPadding : kBarPadding);
  // Example: bottom 400, two stacked bars of 30, content 20 plus padding 8 gives top 400 - 60 - 28
  // = 312.
  const int top = AvailableBottom() - below - height;
  bar->MoveWindow(area_.left() - 1, top, area_.width() + 2, height, TRUE);
  bar->ShowWindow(SW_SHOW);
  if (QWidget* widget = bar->GetWidget()) {
    widget->raise();  // over the view it lies on
  }
  return GetBarCount() - 1;
}

CWnd* CBottomBarStack::RemoveBar(int index) {
  CWnd* bar = GetBar(index);
  if (bar == nullptr) {
    return nullptr;
  }
  bar->ShowWindow(SW_HIDE);
  // Later bars' indexes shift down by one; their positions stay until Restack.
  bars_.erase(bars_.begin() + index);
  return bar;
}

CWnd* CBottomBarStack::GetBar(int index) const {
  return index >= 0 && index < GetBarCount() ? bars_[static_cast<std::size_t>(index)] : nullptr;
}

void CBottomBarStack::OnSettingChange(WPARAM wParam, LPARAM /*lParam*/) {
  MeasureArea();
  // Other setting changes only re-measure, leaving the bars where they are.
  if (wParam == SPI_SETSIPINFO) {
    Restack();
  }
}

void CBottomBarStack::Restack() {
  int y = AvailableBottom();
  for (CWnd* bar : bars_) {
    const int height = WindowHeight(bar);
    // Each bar overlaps the one below by a pixel: bottom 400 with heights 28 and 30 gives tops 373
    // and 344.
    y = y - height + 1;
    bar->MoveWindow(area_.left() - 1, y, area_.width() + 2, height, TRUE);
  }
}

int CBottomBarStack::GetTotalHeight() const {
  int total = 0;
  for (const CWnd* bar : bars_) {
    // Matches Restack's one-pixel overlap: bars of 28 and 30 give 56.
    total += WindowHeight(bar) - 1;
  }
  return total;
}
