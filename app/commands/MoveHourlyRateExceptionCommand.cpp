/*
 * Moves one exception of an hourly rate a single place up or down, and back on undo, by handing
 * qel::ChangeRateExceptions the rate list, rate id, database, a write flag and an apply and a
 * revert step. Execute and Unexecute both derive the neighbour position from m_index and m_up and
 * go through Run, with from and to swapped for undo. Move records the moved exception's id on its
 * first success, so later runs move only that exception, and Unexecute refuses until an id is
 * recorded.
 */
#include "app/commands/MoveHourlyRateExceptionCommand.h"

#include "QelCommon/QelTypeLean.h"
#include "app/commands/HourlyRateExceptionFrame.h"
#include "app/MethodTrace.h"
#include "app/commands/QelTypeRecords.h"

namespace {

constexpr UINT kDescriptionId = 151;  // "Déplacer l'exception"

// Valid indices run from 0 to GetCount()-1, so moving the first exception up (-1) or the last one
// down (GetCount()) is refused.
bool InList(const CQelTypeListLean& list, int index) {
  return index >= 0 && index < list.GetCount();
}

}  // namespace

CMoveHourlyRateExceptionCommand::CMoveHourlyRateExceptionCommand(CQelTypeListLean* rates,
                                                                 const CStringLean& rateId,
                                                                 CQelTypeDatabase* database,
                                                                 int index, BOOL up,
                                                                 BOOL updateDatabase)
    : m_rates(rates), m_rateId(rateId), m_index(index), m_up(up), m_database(database) {
  qel::MethodTrace trace("CMoveHourlyRateExceptionCommand::CMoveHourlyRateExceptionCommand");
  // FALSE keeps the first Execute from writing, since its write flag is m_database &&
  // m_bUpdateDatabase; Execute then sets it TRUE, so later runs write whenever a database is
  // present.
  m_bUpdateDatabase = updateDatabase;
  SetDescription(qel::LoadCommandDescription(kDescriptionId).GetBuffer());
}

CMoveHourlyRateExceptionCommand::~CMoveHourlyRateExceptionCommand() {
  qel::MethodTrace trace("CMoveHourlyRateExceptionCommand::~CMoveHourlyRateExceptionCommand");
}

bool CMoveHourlyRateExceptionCommand::Move(CQelTypeListLean& exceptions, int from, int to) {
  // Both indices are checked before anything is taken out, so a refused move leaves the list
  // untouched.
  if (!InList(exceptions, from) || !InList(exceptions, to)) {
    return false;
  }
  CQelTypeLean* exception = exceptions.GetAt(from);
  // The first move fixes which exception this command owns; a later run that finds another id at
  // from, because the list changed in between, is refused rather than moving the wrong item.
  if (m_exceptionId.IsNull()) {
    m_exceptionId = exception->GetId();
  } else if (exception->GetId() != m_exceptionId) {
    return false;
  }
  // The same object moves: whoever points at the exception still finds it.
  exceptions.RemoveAt(from, true);
  // Inserting at to after the removal swaps neighbours either way: [a,b,c] from 1 to 2 gives [a,c]
  // then [a,c,b], and from 2 to 1 gives [a,b] then [a,c,b].
  exceptions.InsertType(to, exception);
  return true;
}

BOOL CMoveHourlyRateExceptionCommand::Run(int from, int to, bool write, const char* method,
                                          LPCWSTR failure) {
  qel::RateExceptionChange change;
  // The steps capture from, to and this by reference, so they may only be called while this call
  // is running.
  change.apply = [&](CHourlyRateLean&, CQelTypeListLean& exceptions) {
    return Move(exceptions, from, to);
  };
  change.revert = [&](CHourlyRateLean&, CQelTypeListLean& exceptions) {
    // The reverse move's result is ignored.
    Move(exceptions, to, from);
  };
  return qel::ChangeRateExceptions(m_rates, m_rateId, m_database, write, method, failure, change);
}

BOOL CMoveHourlyRateExceptionCommand::Execute() {
  qel::MethodTrace trace("CMoveHourlyRateExceptionCommand::Execute");
  // Up targets the previous position: index 4 up gives 3, down gives 5.
  const int target = m_up ? m_index - 1 : m_index + 1;
  if (!Run(m_index, target, m_database && m_bUpdateDatabase,
           "CMoveHourlyRateExceptionCommand::Execute", u"Can't modify hourly rate in database")) {
    return FALSE;
  }
  m_bUpdateDatabase = TRUE;
  return TRUE;
}

BOOL CMoveHourlyRateExceptionCommand::Unexecute() {
  qel::MethodTrace trace("CMoveHourlyRateExceptionCommand::Unexecute");
  if (m_exceptionId.IsNull()) {
    return FALSE;  // never moved
  }
  const int target = m_up ? m_index - 1 : m_index + 1;
  // Undo moves from the target back to m_index: an exception moved from 4 to 3 goes from 3 back to
  // 4.
  return Run(target, m_index, m_database != nullptr, "CMoveHourlyRateExceptionCommand::Unexecute",
             u"Can't modify hourly rate in the database");
}
