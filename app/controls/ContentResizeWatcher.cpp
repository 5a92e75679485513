#include "app/controls/ContentResizeWatcher.h"

#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>

namespace qel {

ContentResizeWatcher::ContentResizeWatcher(QWidget* window, Handler onResize)
    : m_content(ContentOf(window)), m_onResize(std::move(onResize)) {
  if (m_content != nullptr) {
    m_content->installEventFilter(this);
    // Gone with the content, so no event reaches a dead handler.
    connect(m_content, &QObject::destroyed, this, [this] { m_content = nullptr; });
  }
}

ContentResizeWatcher::~ContentResizeWatcher() {
  if (m_content != nullptr) {
    m_content->removeEventFilter(this);
  }
}

QWidget* ContentResizeWatcher::ContentOf(QWidget* window) {
  if (window == nullptr) {
    return nullptr;
  }
  // The framework puts the template's controls into the first widget of the window's layout.
  const QLayout* layout = window->layout();
  QWidget* content = layout != nullptr && layout->count() > 0 ? layout->itemAt(0)->widget() : nullptr;
  return content != nullptr ? content : window;
}

bool ContentResizeWatcher::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_content && event->type() == QEvent::Resize && m_onResize) {
    const QSize size = static_cast<QResizeEvent*>(event)->size();
    m_onResize(size.width(), size.height());
  }
  return false;
}

}  // namespace qel
