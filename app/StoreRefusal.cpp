/*
 * Re-reports a refusal captured during a step, only when there was one.
 */
#include "app/StoreRefusal.h"

void CStoreRefusal::PassOn() const {
  if (Failed()) {
    qel::ReportWriteFailure(m_file, m_error);
  }
}
