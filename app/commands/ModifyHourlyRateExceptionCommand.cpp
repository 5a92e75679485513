/*
 * Changes one exception of an hourly rate through the shared exception frame. Apply builds two
 * steps for the frame. The apply step finds the exception by its current id, copies the values in
 * and points the exception at its rate. The revert step restores a snapshot of the exception.
 * Execute applies the new values, and Unexecute applies the old values taken on the first apply.
 */
#include "app/commands/ModifyHourlyRateExceptionCommand.h"

#include "QelCommon/HourlyRateLean.h"
#include "app/commands/HourlyRateExceptionFrame.h"
#include "app/MethodTrace.h"
#include "app/commands/QelTypeRecords.h"
#include "app/commands/QelTypeSnapshot.h"

namespace {

constexpr UINT kDescriptionId = 124;  // "Modifier une exception"

}  // namespace

CModifyHourlyRateExceptionCommand::CModifyHourlyRateExceptionCommand(
    CQelTypeListLean* rates, const CStringLean& rateId, CQelTypeDatabase* database,
    CHourlyRateExceptionLean* newValues, BOOL owns, BOOL updateDatabase)
    : m_rates(rates),
      m_rateId(rateId),
      m_newValues(owns || !newValues ? newValues : newValues->Clone()),
      m_database(database) {
  qel::MethodTrace trace("CModifyHourlyRateExceptionCommand::CModifyHourlyRateExceptionCommand");
  m_bUpdateDatabase = updateDatabase;
  SetDescription(qel::LoadCommandDescription(kDescriptionId).GetBuffer());
}

CModifyHourlyRateExceptionCommand::~CModifyHourlyRateExceptionCommand() {
  qel::MethodTrace trace("CModifyHourlyRateExceptionCommand::~CModifyHourlyRateExceptionCommand");
}

BOOL CModifyHourlyRateExceptionCommand::Apply(const CQelTypeLean& values, bool write,
                                              const char* method, LPCWSTR failure) {
  // Declared outside the lambdas, which capture it by reference. The apply step fills it, and the
  // revert step, which the frame calls after a failed write, restores it.
  qel::QelTypeSnapshot before;
  qel::RateExceptionChange change;
  change.apply = [&](CHourlyRateLean& rate, CQelTypeListLean& exceptions) {
    auto* exception = dynamic_cast<CHourlyRateExceptionLean*>(
        exceptions.FindByCurrentId(values.GetId()));
    // A missing exception makes the apply step report nothing to change, so the frame refuses
    // without writing.
    if (!exception) {
      return false;
    }
    // Cloned from the first apply only, so undo after any number of redos restores the values from
    // before the first change.
    if (!m_oldValues) {
      m_oldValues.reset(exception->Clone());
    }
    before = qel::QelTypeSnapshot(exception, true);
    exception->CopyFrom(values);
    exception->SetOwner(&rate);  // the rate whose list holds it
    return true;
  };
  change.revert = [&](CHourlyRateLean&, CQelTypeListLean&) { before.Restore(); };
  return qel::ChangeRateExceptions(m_rates, m_rateId, m_database, write, method, failure, change);
}

BOOL CModifyHourlyRateExceptionCommand::Execute() {
  qel::MethodTrace trace("CModifyHourlyRateExceptionCommand::Execute");
  if (!m_newValues || !Apply(*m_newValues, m_database && m_bUpdateDatabase,
                             "CModifyHourlyRateExceptionCommand::Execute",
                             u"Can't modify hourly rate in database")) {
    return FALSE;
  }
  // A redo always writes when a database exists, whatever updateDatabase said.
  m_bUpdateDatabase = TRUE;
  return TRUE;
}

BOOL CModifyHourlyRateExceptionCommand::Unexecute() {
  qel::MethodTrace trace("CModifyHourlyRateExceptionCommand::Unexecute");
  if (!m_oldValues) {
    return FALSE;
  }
  // Undo writes whenever there is a database, even if the first Execute skipped writing.
  return Apply(*m_oldValues, m_database != nullptr, "CModifyHourlyRateExceptionCommand::Unexecute",
               u"Can't modify hourly rate in the database");
}
