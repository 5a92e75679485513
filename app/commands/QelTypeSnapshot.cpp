#include "app/commands/QelTypeSnapshot.h"

namespace qel {

QelTypeSnapshot::QelTypeSnapshot(CQelTypeLean* item, bool withValues) : item_(item) {
  if (!item_) {
    return;
  }
  if (withValues) {
    values_.reset(item_->Clone());
  }
  flags_ = CStringLean(item_->GetFlags());
  lastModified_ = item_->GetLastModified();
  modified_ = item_->IsModified();
}

void QelTypeSnapshot::Restore() const {
  if (!item_) {
    return;
  }
  if (values_) {
    item_->CopyFrom(*values_);
  }
  // Writing clears the synchronisation flags and may mark "changed during sync".
  item_->SetFlags(flags_.GetBuffer());
  item_->SetLastModified(lastModified_, false);
  if (!modified_) {
    item_->SetModified(false);
  }
}

}  // namespace qel
