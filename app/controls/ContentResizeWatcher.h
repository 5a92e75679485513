#pragma once
// Tells a dialog or property page the size of the area its template's controls live in,
// each time that area changes size: the dialog's command bar lies below the area, outside it,
// as the device's menu bar lay outside the dialog.

#include <QObject>

#include <functional>

class QWidget;

namespace qel {

class ContentResizeWatcher : public QObject {
 public:
  using Handler = std::function<void(int cx, int cy)>;

  // Watches the content area of window (the template's controls' parent that the framework
  // made; the window itself when it has none). The watcher belongs to the caller.
  ContentResizeWatcher(QWidget* window, Handler onResize);
  ~ContentResizeWatcher() override;

  // The content area of a dialog or page window.
  static QWidget* ContentOf(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* m_content;
  Handler m_onResize;
};

}  // namespace qel
