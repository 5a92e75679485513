#include "app/ProjectsIndexAhead.h"

#include <QEvent>
#include <QWidget>

#include <chrono>
#include <utility>

CProjectsIndexAhead::CProjectsIndexAhead(QWidget& window, const CQelTypeListLean& projects,
                                         const CStringLean& separator)
    : CProjectsIndexAhead(window, [&projects]() -> const CQelTypeListLean& { return projects; }, separator) {}

CProjectsIndexAhead::CProjectsIndexAhead(QWidget& window, ProjectsSource projects, const CStringLean& separator)
    : m_window(window), m_projects(std::move(projects)), m_separator(separator) {
  m_timer.setInterval(0);
  connect(&m_timer, &QTimer::timeout, this, [this] { WorkAWhile(); });
  m_window.installEventFilter(this);
}

bool CProjectsIndexAhead::eventFilter(QObject* watched, QEvent* event) {
  // The window's own paint comes first of a paint of the whole window; the timer runs once the
  // rest of it is painted and shown.
  if (watched == &m_window && event->type() == QEvent::Paint) {
    m_window.removeEventFilter(this);
    m_timer.start();
  }
  return false;
}

void CProjectsIndexAhead::WorkAWhile() {
  if (!m_preparation) {
    m_preparation.emplace(m_projects(), m_separator);
  }
  if (m_preparation->Advance(CQelTypeAncestry::Clock::now() + std::chrono::milliseconds(kSliceMs))) {
    m_timer.stop();
  }
}
