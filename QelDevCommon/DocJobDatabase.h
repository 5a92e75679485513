#pragma once
// The activity database the document keeps open (activities and favourites): its records are
// made as CJob, so that what the document reads can go to the copy buffer.

#include <memory>

#include "QelDevCommon/JobDatabase.h"

class CDocJobDatabase : public CJobDatabase {
 public:
  explicit CDocJobDatabase(LPCWSTR name) : CJobDatabase(name) {}

  std::unique_ptr<CJobLean> CreateJob(bool makeNew) override;
  std::unique_ptr<CJobLean> CreateJobForStoredValues() override;
};
