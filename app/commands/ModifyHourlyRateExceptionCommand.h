#pragma once
// Gives an exception of an hourly rate new values and rewrites the rate's record ("Modifier une
// exception"). The old values are taken once, on the first Execute; undo puts them back.

#include <memory>

#include "QelCommon/HourlyRateExceptionLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/StringLean.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "app/commands/Command.h"

class CModifyHourlyRateExceptionCommand : public CCommand {
 public:
  // rates: the hourly-rate list in which the rate is found by rateId. newValues carries the
  // exception's id; with owns the command takes it over, else it keeps a clone. The database may
  // be null.
  CModifyHourlyRateExceptionCommand(CQelTypeListLean* rates, const CStringLean& rateId,
                                    CQelTypeDatabase* database, CHourlyRateExceptionLean* newValues,
                                    BOOL owns, BOOL updateDatabase);
  ~CModifyHourlyRateExceptionCommand() override;

  // Both refused without the rate or the exception.
  BOOL Execute() override;
  BOOL Unexecute() override;

 private:
  BOOL Apply(const CQelTypeLean& values, bool write, const char* method, LPCWSTR failure);

  CQelTypeListLean* m_rates;
  CStringLean m_rateId;
  std::unique_ptr<CQelTypeLean> m_newValues;
  std::unique_ptr<CQelTypeLean> m_oldValues;
  CQelTypeDatabase* m_database;
};
