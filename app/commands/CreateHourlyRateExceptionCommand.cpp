/*
 * Adds and removes one exception on the rate named by id, both through qel::ChangeRateExceptions,
 * which is handed an apply step and a revert step. Execute lists a fresh clone of the held
 * exception each time, so the held one never enters a list and redo can run again. Unexecute takes
 * the exception with that id out of the rate's list and frees it when it returns.
 */
#include "app/commands/CreateHourlyRateExceptionCommand.h"

#include "app/commands/HourlyRateExceptionFrame.h"
#include "app/MethodTrace.h"
#include "app/commands/QelTypeRecords.h"

namespace {

constexpr UINT kDescriptionId = 123;  // "Créer une exception"

}  // namespace

CCreateHourlyRateExceptionCommand::CCreateHourlyRateExceptionCommand(
    CQelTypeListLean* rates, const CStringLean& rateId, CQelTypeDatabase* database,
    CHourlyRateExceptionLean* exception, BOOL owns, BOOL updateDatabase)
    : m_rates(rates),
      m_rateId(rateId),
      m_exception(owns || !exception ? exception : exception->Clone()),
      m_database(database) {
  qel::MethodTrace trace("CCreateHourlyRateExceptionCommand::CCreateHourlyRateExceptionCommand");
  m_bUpdateDatabase = updateDatabase;
  SetDescription(qel::LoadCommandDescription(kDescriptionId).GetBuffer());
}

CCreateHourlyRateExceptionCommand::~CCreateHourlyRateExceptionCommand() {
  qel::MethodTrace trace("CCreateHourlyRateExceptionCommand::~CCreateHourlyRateExceptionCommand");
}

BOOL CCreateHourlyRateExceptionCommand::Execute() {
  qel::MethodTrace trace("CCreateHourlyRateExceptionCommand::Execute");
  if (!m_exception) {
    return FALSE;
  }
  const CStringLean id = m_exception->GetId();
  qel::RateExceptionChange change;
  // The lambdas capture locals by reference, so change must not be used after this method returns.
  change.apply = [&](CHourlyRateLean& rate, CQelTypeListLean& exceptions) {
    if (exceptions.IndexOfId(id) >= 0) {
      return false;
    }
    auto* clone = static_cast<CHourlyRateExceptionLean*>(m_exception->Clone());
    clone->SetOwner(&rate);  // the rate whose list holds it
    exceptions.AddType(clone);
    return true;
  };
  change.revert = [&](CHourlyRateLean&, CQelTypeListLean& exceptions) {
    // Takes back exactly what apply listed, found again by its id.
    exceptions.RemoveAt(exceptions.IndexOfId(id), false);
  };
  // The record is written only with a database and, on the first run, only with updateDatabase;
  // every redo writes.
  if (!qel::ChangeRateExceptions(m_rates, m_rateId, m_database, m_database && m_bUpdateDatabase,
                                 "CCreateHourlyRateExceptionCommand::Execute",
                                 u"Can't modify hourly rate in database", change)) {
    return FALSE;
  }
  m_bUpdateDatabase = TRUE;
  return TRUE;
}

BOOL CCreateHourlyRateExceptionCommand::Unexecute() {
  qel::MethodTrace trace("CCreateHourlyRateExceptionCommand::Unexecute");
  if (!m_exception) {
    return FALSE;
  }
  const CStringLean id = m_exception->GetId();
  // Owns the exception once it is taken out; it is freed when Unexecute returns, unless revert
  // lists it again.
  std::unique_ptr<CQelTypeLean> removed;
  int index = -1;
  qel::RateExceptionChange change;
  change.apply = [&](CHourlyRateLean&, CQelTypeListLean& exceptions) {
    index = exceptions.IndexOfId(id);
    if (index < 0) {
      return false;
    }
    removed.reset(exceptions.GetAt(index));
    exceptions.RemoveAt(index, true);
    return true;
  };
  change.revert = [&](CHourlyRateLean&, CQelTypeListLean& exceptions) {
    // Back at the index it was taken from, and out of removed.
    exceptions.InsertType(index, removed.release());
  };
  // Undo writes whenever there is a database.
  return qel::ChangeRateExceptions(m_rates, m_rateId, m_database, m_database != nullptr,
                                   "CCreateHourlyRateExceptionCommand::Unexecute",
                                   u"Can't modify hourly rate in the database", change);
}
