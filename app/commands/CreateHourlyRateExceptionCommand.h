#pragma once
// Appends an exception to an hourly rate's ordered exception list and rewrites the rate's record
// ("Créer une exception"). The list receives a clone, so the command can replay.

#include <memory>

#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/StringLean.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "app/commands/Command.h"

class CCreateHourlyRateExceptionCommand : public CCommand {
 public:
  // rates: the hourly-rate list in which the rate is found by rateId. With owns the command takes
  // the exception over, else it keeps a clone. The database may be null.
  CCreateHourlyRateExceptionCommand(CQelTypeListLean* rates, const CStringLean& rateId,
                                    CQelTypeDatabase* database, CHourlyRateExceptionLean* exception,
                                    BOOL owns, BOOL updateDatabase);
  ~CCreateHourlyRateExceptionCommand() override;

  // Refused without the rate, or while the rate already has an exception with the id.
  BOOL Execute() override;
  // Refused without the rate or the exception.
  BOOL Unexecute() override;

 private:
  CQelTypeListLean* m_rates;
  CStringLean m_rateId;
  std::unique_ptr<CQelTypeLean> m_exception;
  CQelTypeDatabase* m_database;
};
