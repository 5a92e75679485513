#pragma once
// The progress of the first start's conversion of older activity records: a modal window with
// "Mise à jour des données…" and a bar, put up only when the conversion has lasted more than a
// second (a short one shows nothing) and taken down at its end. The conversion itself knows
// nothing of it: it tells its progress to Report, through CJobDatabase::UpgradeProgress.

#include <QElapsedTimer>
#include <QProgressDialog>

#include <chrono>
#include <cstdint>
#include <memory>

#include "QelDevCommon/JobDatabase.h"

class CDlgUpgradeProgress {
 public:
  // The window appears once the conversion has run `showAfter`.
  explicit CDlgUpgradeProgress(std::chrono::milliseconds showAfter = std::chrono::seconds(1));
  ~CDlgUpgradeProgress();
  CDlgUpgradeProgress(const CDlgUpgradeProgress&) = delete;
  CDlgUpgradeProgress& operator=(const CDlgUpgradeProgress&) = delete;

  // `done` of `total` records looked at; the end (done == total) takes the window down.
  void Report(std::int64_t done, std::int64_t total);
  // What the conversion calls.
  CJobDatabase::UpgradeProgress Callback();

  // True once the window was put up.
  bool WasShown() const { return m_shown; }
  // The window while it is up, else null.
  QProgressDialog* Window() const { return m_window.get(); }

 private:
  void Show();

  std::chrono::milliseconds m_showAfter;
  QElapsedTimer m_running;
  std::unique_ptr<QProgressDialog> m_window;
  bool m_shown = false;
  int m_value = -1;  // the bar's last value, in thousandths
};
