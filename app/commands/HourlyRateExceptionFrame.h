#pragma once
// The common frame of the four hourly-rate exception commands. Exceptions have no records of
// their own: each command looks its rate up by id, changes the rate's exception list, marks the
// rate modified (stamped, its lists notified), rewrites the rate's record when asked and clears
// the modified mark again.
//
// A missing rate, or a change that finds nothing to do, refuses the command. When the rate's
// record cannot be written, the change is reverted and the command refused.

#include <functional>

#include "QelCommon/HourlyRateLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/StringLean.h"
#include "QelDevCommon/QelTypeDatabase.h"

namespace qel {

struct RateExceptionChange {
  // Changes the exception list; false when there is nothing to change (nothing changed then).
  std::function<bool(CHourlyRateLean& rate, CQelTypeListLean& exceptions)> apply;
  // Takes back what apply did.
  std::function<void(CHourlyRateLean& rate, CQelTypeListLean& exceptions)> revert;
};

// write: rewrite the rate's record (a database is needed for that). method names the command's
// operation in the log; writeFailure is its failure text.
bool ChangeRateExceptions(CQelTypeListLean* rates, const CStringLean& rateId,
                          CQelTypeDatabase* database, bool write, const char* method,
                          LPCWSTR writeFailure, const RateExceptionChange& change);

}  // namespace qel
