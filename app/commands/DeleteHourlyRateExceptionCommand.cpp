/*
 * Deletes one exception, by id, from the rate named by id and puts it back on undo, both through
 * qel::ChangeRateExceptions with an apply step and a revert step. Execute moves the exception from
 * the rate's list into m_held and keeps its index; Unexecute moves it back to that index. m_held
 * is set while the exception is out of the list, and each method refuses in the wrong state.
 */
#include "app/commands/DeleteHourlyRateExceptionCommand.h"

#include <algorithm>

#include "app/commands/HourlyRateExceptionFrame.h"
#include "app/MethodTrace.h"
#include "app/commands/QelTypeRecords.h"

namespace {

constexpr UINT kDescriptionId = 125;  // "Supprimer une exception"

}  // namespace

CDeleteHourlyRateExceptionCommand::CDeleteHourlyRateExceptionCommand(CQelTypeListLean* rates,
                                                                     const CStringLean& rateId,
                                                                     CQelTypeDatabase* database,
                                                                     const CStringLean& exceptionId,
                                                                     BOOL updateDatabase)
    : m_rates(rates), m_rateId(rateId), m_exceptionId(exceptionId), m_database(database) {
  qel::MethodTrace trace("CDeleteHourlyRateExceptionCommand::CDeleteHourlyRateExceptionCommand");
  m_bUpdateDatabase = updateDatabase;
  SetDescription(qel::LoadCommandDescription(kDescriptionId).GetBuffer());
}

CDeleteHourlyRateExceptionCommand::~CDeleteHourlyRateExceptionCommand() {
  qel::MethodTrace trace("CDeleteHourlyRateExceptionCommand::~CDeleteHourlyRateExceptionCommand");
}

BOOL CDeleteHourlyRateExceptionCommand::Execute() {
  qel::MethodTrace trace("CDeleteHourlyRateExceptionCommand::Execute");
  // Refused while the exception is already held.
  if (m_held) {
    return FALSE;
  }
  qel::RateExceptionChange change;
  // The lambdas capture members and locals by reference; change is used only inside this call.
  change.apply = [&](CHourlyRateLean&, CQelTypeListLean& exceptions) {
    const int index = exceptions.IndexOfId(m_exceptionId);
    if (index < 0) {
      return false;
    }
    // The command takes the exception over before the list lets go of it.
    m_held.reset(exceptions.GetAt(index));
    m_index = index;
    exceptions.RemoveAt(index, true);
    return true;
  };
  change.revert = [&](CHourlyRateLean&, CQelTypeListLean& exceptions) {
    // Back at the index it was taken from and out of m_held, so a later Execute is allowed.
    exceptions.InsertType(m_index, m_held.release());
  };
  if (!qel::ChangeRateExceptions(m_rates, m_rateId, m_database, m_database && m_bUpdateDatabase,
                                 "CDeleteHourlyRateExceptionCommand::Execute",
                                 u"Can't modify hourly rate in database", change)) {
    return FALSE;
  }
  m_bUpdateDatabase = TRUE;
  return TRUE;
}

BOOL CDeleteHourlyRateExceptionCommand::Unexecute() {
  qel::MethodTrace trace("CDeleteHourlyRateExceptionCommand::Unexecute");
  if (!m_held) {
    return FALSE;
  }
  // Kept so that revert can find the exception after the list owns it.
  CQelTypeLean* restored = m_held.get();
  qel::RateExceptionChange change;
  change.apply = [&](CHourlyRateLean&, CQelTypeListLean& exceptions) {
    if (exceptions.IndexOfId(m_exceptionId) >= 0) {
      return false;
    }
    // Back at its old position: the exceptions are an ordered list.
    exceptions.InsertType(std::min(m_index, exceptions.GetCount()), m_held.release());
    return true;
  };
  change.revert = [&](CHourlyRateLean&, CQelTypeListLean& exceptions) {
    // Taken out again and back into m_held, so Unexecute can be tried again.
    exceptions.RemoveAt(exceptions.IndexOf(restored), true);
    m_held.reset(restored);
  };
  // Undo writes whenever there is a database.
  return qel::ChangeRateExceptions(m_rates, m_rateId, m_database, m_database != nullptr,
                                   "CDeleteHourlyRateExceptionCommand::Unexecute",
                                   u"Can't modify hourly rate in the database", change);
}
