#pragma once
// Deletes an exception from an hourly rate's ordered exception list and rewrites the rate's
// record ("Supprimer une exception"). The command holds the exception while it is deleted; undo
// puts it back at its old position.

#include <memory>

#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/StringLean.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "app/commands/Command.h"

class CDeleteHourlyRateExceptionCommand : public CCommand {
 public:
  // rates: the hourly-rate list in which the rate is found by rateId. The database may be null.
  CDeleteHourlyRateExceptionCommand(CQelTypeListLean* rates, const CStringLean& rateId,
                                    CQelTypeDatabase* database, const CStringLean& exceptionId,
                                    BOOL updateDatabase);
  ~CDeleteHourlyRateExceptionCommand() override;

  // Refused without the rate or the exception.
  BOOL Execute() override;
  // Refused without the rate, or while it has an exception with the id again.
  BOOL Unexecute() override;

 private:
  CQelTypeListLean* m_rates;
  CStringLean m_rateId;
  CStringLean m_exceptionId;
  std::unique_ptr<CQelTypeLean> m_held;  // while executed
  int m_index = -1;                      // its position before the delete
  CQelTypeDatabase* m_database;
};
