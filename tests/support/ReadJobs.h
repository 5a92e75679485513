#pragma once
// What the activity databases read into a list, deleted: the list never deletes its records, so
// code that only looks at what was read lets them go with this.

#include <vector>

#include "QelCommon/JobLean.h"
#include "QelCommon/JobListLean.h"

namespace qel::test {

inline void DeleteListedJobs(CJobListLean& list) {
  std::vector<CJobLean*> jobs;
  for (int i = 0; i < list.GetCount(); ++i) {
    jobs.push_back(list.GetAt(i));
  }
  list.RemoveAll(false);
  for (CJobLean* job : jobs) {
    delete job;
  }
}

}  // namespace qel::test
