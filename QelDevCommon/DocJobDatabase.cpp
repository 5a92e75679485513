/*
 * Both factories make CJob objects, handed back as CJobLean, instead of the base class's plain
 * CJobLean.
 */
#include "QelDevCommon/DocJobDatabase.h"

#include "QelCommon/Job.h"

std::unique_ptr<CJobLean> CDocJobDatabase::CreateJob(bool makeNew) { return std::make_unique<CJob>(makeNew); }

std::unique_ptr<CJobLean> CDocJobDatabase::CreateJobForStoredValues() {
  return std::make_unique<CJob>(CJobLean::ForStoredValues{});
}
