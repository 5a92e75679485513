/*
 * Runs one change on the exception list of a rate found by id. When the rate's record cannot be
 * rewritten, the change's own revert runs first and the rate's earlier state is put back after it.
 * The command is then refused.
 */
#include "app/commands/HourlyRateExceptionFrame.h"

#include "QelCommon/LogSite.h"
#include "app/commands/QelTypeRecords.h"
#include "app/commands/QelTypeSnapshot.h"

namespace qel {

bool ChangeRateExceptions(CQelTypeListLean* rates, const CStringLean& rateId,
                          CQelTypeDatabase* database, bool write, const char* method,
                          LPCWSTR writeFailure, const RateExceptionChange& change) {
  CHourlyRateLean* rate = rates ? dynamic_cast<CHourlyRateLean*>(rates->FindById(rateId)) : nullptr;
  if (!rate) {
    QEL_LOG_SITE(method, kLogFailure)
        .Write(u"Cannot find hourly rate with id '%s'", LogText(rateId));
    return false;
  }
  CQelTypeListLean& exceptions = *rate->GetExceptions();
  // Taken before apply, so that a failed write can return the rate to this state once revert has
  // undone the exception change.
  const QelTypeSnapshot before(rate, false);
  if (!change.apply(*rate, exceptions)) {
    return false;
  }
  rate->SetModified(true);
  // Without a database, or with write false, the change stands unwritten and the modified mark is
  // still cleared.
  if (write && database && !RewriteTypeRecord(*database, *rate)) {
    QEL_LOG_SITE(method, kLogFailure).Write(writeFailure);
    change.revert(*rate, exceptions);
    before.Restore();
    return false;
  }
  rate->SetModified(false);
  return true;
}

}  // namespace qel
