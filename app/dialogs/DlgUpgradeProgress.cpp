#include "app/dialogs/DlgUpgradeProgress.h"

#include <QCoreApplication>

#include "app/ResourceText.h"

namespace {

constexpr UINT kIdsUpgradingData = 230;  // "Mise à jour des données…"
constexpr UINT kIdsProgramName = 65014;  // "Quellorax"
// The bar counts thousandths: it moves a step at a time, not at every record.
constexpr int kBarSteps = 1000;

}  // namespace

CDlgUpgradeProgress::CDlgUpgradeProgress(std::chrono::milliseconds showAfter) : m_showAfter(showAfter) {
  m_running.start();
}

CDlgUpgradeProgress::~CDlgUpgradeProgress() = default;

CJobDatabase::UpgradeProgress CDlgUpgradeProgress::Callback() {
  return [this](std::int64_t done, std::int64_t total) { Report(done, total); };
}

void CDlgUpgradeProgress::Report(std::int64_t done, std::int64_t total) {
  if (done >= total) {
    m_window.reset();
    return;
  }
  if (!m_window && !m_shown && m_running.elapsed() >= m_showAfter.count()) {
    Show();
  }
  if (!m_window) {
    return;
  }
  const int value = static_cast<int>(done * kBarSteps / total);
  if (value != m_value) {
    m_value = value;
    // A modal progress window handles the events that paint it.
    m_window->setValue(value);
  }
}

void CDlgUpgradeProgress::Show() {
  m_shown = true;
  m_window = std::make_unique<QProgressDialog>(qel::LoadText(kIdsUpgradingData).ToQString(), QString(), 0,
                                               kBarSteps);
  m_window->setWindowTitle(qel::LoadText(kIdsProgramName).ToQString());
  m_window->setWindowModality(Qt::ApplicationModal);
  m_window->setMinimumDuration(0);
  m_window->setAutoClose(false);
  m_window->setAutoReset(false);
  m_window->setValue(0);
  m_window->show();
  QCoreApplication::processEvents();
}
