#pragma once
// The state of one listed activity before a command changes it: every value, the modification
// time and the modified flag. A command whose own record could not be written puts the activity
// back exactly as it was, so that the list shows what the database holds.

#include <memory>

#include "QelCommon/Job.h"

namespace qel {

class JobSnapshot {
 public:
  JobSnapshot() = default;
  // Remembers the activity's state now; a null activity is remembered as none.
  explicit JobSnapshot(CJob* job);

  // Puts the remembered values back (the list's observers hear of each change). Nothing
  // without an activity.
  void Restore() const;

 private:
  CJob* job_ = nullptr;
  std::unique_ptr<CJob> values_;
  bool modified_ = false;
};

}  // namespace qel
