#pragma once
// Stacks bar windows at the bottom of a window's content area, the lowest bar first, full
// width and one pixel beyond each side edge; the day view asks how much height they cover.
//
// The device stacked its bars above the shell's menu bar and, while it was open, the soft
// input panel, and moved them when the panel changed. Here the window's own menu bar lies
// outside the content area and there is no input panel, so the bars stand on the area's
// bottom; since a desktop window changes size, the bars are stacked again whenever the area
// does. The area is the frame's central widget (the view) for a frame window, else the parent
// window itself; a bar placed in a frame's toolbar area is taken out of it and laid over the
// area's bottom, where the view leaves room for it.

#include <QPointer>
#include <QRect>

#include <memory>
#include <vector>

#include "framework/core/WinUser.h"

class CWnd;
class QObject;
class QWidget;

#ifndef SPI_SETSIPINFO
#define SPI_SETSIPINFO 224
#endif

class CBottomBarStack {
 public:
  CBottomBarStack();
  virtual ~CBottomBarStack();
  CBottomBarStack(const CBottomBarStack&) = delete;
  CBottomBarStack& operator=(const CBottomBarStack&) = delete;

  // Keeps the parent and measures its content area.
  void Init(CWnd* parent);
  // Places the bar above the bars already stacked, content height plus 8 pixels high (plus 16
  // on a high-resolution screen), and shows it; returns its index.
  int AddBar(CWnd* bar, int contentHeight);
  // Hides the bar at that index and takes it out of the stack; null for an index outside it.
  CWnd* RemoveBar(int index);
  // Measures the area again; SPI_SETSIPINFO stacks the bars again.
  void OnSettingChange(WPARAM wParam, LPARAM lParam);
  // The sum over the bars of (height - 1): they overlap by one pixel.
  int GetTotalHeight() const;

  int GetBarCount() const { return static_cast<int>(bars_.size()); }
  CWnd* GetBar(int index) const;
  // The content area in the coordinates of the bars' parent widget.
  QRect GetArea() const { return area_; }

 private:
  QWidget* AreaWidget() const;
  void MeasureArea();
  int AvailableBottom() const;
  void AdoptIntoArea(CWnd* bar);
  void Restack();
  void WatchArea();

  CWnd* parent_ = nullptr;
  QRect area_;
  std::vector<CWnd*> bars_;  // not owned
  QPointer<QWidget> watchedArea_;
  std::unique_ptr<QObject> areaWatcher_;
};
