#include "app/dialogs/DlgUpgradeProgress.h"

#include <QProgressBar>

#include "app/ResourceText.h"
#include "framework/ProgressEventGate.h"

namespace {

constexpr UINT kIdsCheckingData = 211;   // "Vérification des données…"
constexpr UINT kIdsUpgradingData = 230;  // "Mise à jour des données…"
constexpr UINT kIdsProgramName = 65014;  // "Quellorax"
// The bar counts thousandths: it moves a step at a time, not at every record.
constexpr int kBarSteps = 1000;
// A bar that stands still is painted again this often (a window uncovered meanwhile).
constexpr qint64 kRepaintMs = 100;

}  // namespace

CDlgUpgradeProgress::CDlgUpgradeProgress(std::chrono::milliseconds showAfter, Task task)
    : m_showAfter(showAfter), m_task(task) {
  m_running.start();
}

CDlgUpgradeProgress::~CDlgUpgradeProgress() { TakeDown(); }

CDlgUpgradeProgress::Progress CDlgUpgradeProgress::Callback() {
  return [this](std::int64_t done, std::int64_t total) { Report(done, total); };
}

void CDlgUpgradeProgress::Report(std::int64_t done, std::int64_t total) {
  if (done >= total) {
    TakeDown();
    return;
  }
  if (!m_window && !m_shown && m_running.elapsed() >= m_showAfter.count()) {
    Show();
  }
  if (!m_window) {
    return;
  }
  const int value = static_cast<int>(done * kBarSteps / total);
  if (value == m_value && m_sincePaint.elapsed() < kRepaintMs) {
    return;
  }
  m_value = value;
  m_bar->setValue(value);
  m_sincePaint.start();
  m_gate->Pump();
}

void CDlgUpgradeProgress::Show() {
  m_shown = true;
  const UINT text = m_task == Task::kCheck ? kIdsCheckingData : kIdsUpgradingData;
  m_window = std::make_unique<QProgressDialog>(qel::LoadText(text).ToQString(), QString(), 0, kBarSteps);
  // The bar is set directly: QProgressDialog::setValue of a modal window would handle every
  // waiting event, the program's own among them.
  m_bar = new QProgressBar;
  m_bar->setRange(0, kBarSteps);
  m_window->setBar(m_bar);
  m_window->setWindowTitle(qel::LoadText(kIdsProgramName).ToQString());
  // The work cannot be cancelled: no button closes the window.
  m_window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  m_window->setWindowModality(Qt::ApplicationModal);
  m_window->setAutoClose(false);
  m_window->setAutoReset(false);
  m_bar->setValue(0);
  m_window->show();
  m_gate = std::make_unique<qel::ProgressEventGate>();
  m_sincePaint.start();
  m_gate->Pump();
}

void CDlgUpgradeProgress::TakeDown() {
  m_window.reset();
  m_bar = nullptr;
  // What waited for the window's end is posted again.
  m_gate.reset();
}
