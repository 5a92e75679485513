#pragma once
// The progress of a long piece of work at start-up: the full check of the data files
// ("Vérification des données…") or the first start's conversion of older activity records
// ("Mise à jour des données…"). A modal window with the text and a bar, put up only when the work
// has lasted more than a second (a short one shows nothing) and taken down at its end. The work
// itself knows nothing of it: it tells its progress to Report (through CJobDatabase::
// UpgradeProgress, or qel::SqliteCheckProgress).
//
// The work calls Report while it holds the store (its mutex, its locks, a transaction), so the
// window is painted without letting anything else of the program run (qel::ProgressEventGate):
// user input, the program's timers, messages from other processes (a local socket), window
// messages posted to the program's windows and the box of a refused write wait, and are handled
// once the window is taken down.

#include <QElapsedTimer>
#include <QProgressDialog>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class QProgressBar;

namespace qel {
class ProgressEventGate;
}

class CDlgUpgradeProgress {
 public:
  enum class Task { kConversion, kCheck };
  using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

  // The window appears once the work has run `showAfter`.
  explicit CDlgUpgradeProgress(std::chrono::milliseconds showAfter = std::chrono::seconds(1),
                               Task task = Task::kConversion);
  ~CDlgUpgradeProgress();
  CDlgUpgradeProgress(const CDlgUpgradeProgress&) = delete;
  CDlgUpgradeProgress& operator=(const CDlgUpgradeProgress&) = delete;

  // `done` of `total` steps made; the end (done == total) takes the window down.
  void Report(std::int64_t done, std::int64_t total);
  // What the work calls.
  Progress Callback();

  // True once the window was put up.
  bool WasShown() const { return m_shown; }
  // The window while it is up, else null.
  QProgressDialog* Window() const { return m_window.get(); }

 private:
  void Show();
  void TakeDown();

  std::chrono::milliseconds m_showAfter;
  Task m_task;
  QElapsedTimer m_running;
  QElapsedTimer m_sincePaint;
  std::unique_ptr<qel::ProgressEventGate> m_gate;
  std::unique_ptr<QProgressDialog> m_window;
  QProgressBar* m_bar = nullptr;  // owned by the window
  bool m_shown = false;
  int m_value = -1;  // the bar's last value, in thousandths
};
