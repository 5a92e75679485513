#pragma once
// Moves an exception of an hourly rate one place up or down its ordered list and rewrites the
// rate's record ("Déplacer l'exception"). Undo moves it back. Moving the first exception up or
// the last one down changes nothing and is refused.

#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/StringLean.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "app/commands/Command.h"

class CMoveHourlyRateExceptionCommand : public CCommand {
 public:
  // rates: the hourly-rate list in which the rate is found by rateId; index: the exception's
  // position. The database may be null.
  CMoveHourlyRateExceptionCommand(CQelTypeListLean* rates, const CStringLean& rateId,
                                  CQelTypeDatabase* database, int index, BOOL up,
                                  BOOL updateDatabase);
  ~CMoveHourlyRateExceptionCommand() override;

  // Refused without the rate, or when the move would leave the list; after the first run also
  // when another exception than the one moved stands at the position.
  BOOL Execute() override;
  BOOL Unexecute() override;

 private:
  // Moves the exception at `from` to `to`, when both lie in the list and the exception is the
  // recorded one (recorded now on the first run).
  bool Move(CQelTypeListLean& exceptions, int from, int to);
  BOOL Run(int from, int to, bool write, const char* method, LPCWSTR failure);

  CQelTypeListLean* m_rates;
  CStringLean m_rateId;
  int m_index;
  BOOL m_up;
  CQelTypeDatabase* m_database;
  CStringLean m_exceptionId;  // the exception moved, once moved
};
