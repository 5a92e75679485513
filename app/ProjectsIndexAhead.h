#pragma once
// Makes the projects' kept index (their long names and the places of their names and long
// names, see CQelTypeAncestry::Of) in the program's idle time once the main window has first
// painted, a few milliseconds at a time, so that even the first opening of the projects dialog
// or of the activity sheet finds it made. A dialog opened before the work ends has what is left
// made at once.

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

#include "QelCommon/StringLean.h"
#include "app/referencedata/QelTypeAncestry.h"

class QEvent;
class QWidget;
class CQelTypeListLean;

class CProjectsIndexAhead : public QObject {
 public:
  // How long each part of the work may run before the program handles its events again.
  static constexpr int kSliceMs = 4;

  // Gives the projects when the work first runs, after the window's first paint: the start
  // reads them meanwhile. They must outlive this object.
  using ProjectsSource = std::function<const CQelTypeListLean&()>;

  CProjectsIndexAhead(QWidget& window, ProjectsSource projects, const CStringLean& separator);
  CProjectsIndexAhead(QWidget& window, const CQelTypeListLean& projects, const CStringLean& separator);

  bool IsDone() const { return m_preparation && m_preparation->IsOver(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WorkAWhile();

  QWidget& m_window;
  ProjectsSource m_projects;
  CStringLean m_separator;
  std::optional<CQelTypeAncestry::Preparation> m_preparation;  // from the first work on
  QTimer m_timer;  // a zero timer: runs once the events waiting are handled
};
