#include "app/commands/JobSnapshot.h"

namespace qel {

JobSnapshot::JobSnapshot(CJob* job) : job_(job) {
  if (job_) {
    values_ = std::make_unique<CJob>(*job_);
    modified_ = job_->IsModified();
  }
}

void JobSnapshot::Restore() const {
  if (!job_) {
    return;
  }
  // The assignment ends with the remembered modification time; only the flag is left.
  *job_ = *values_;
  if (!modified_) {
    job_->SetModified(false);
  }
}

}  // namespace qel
