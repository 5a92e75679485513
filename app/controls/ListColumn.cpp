/*
 * Builds a column from its caption id and settings, giving the explicit caption when one was set
 * and otherwise the string loaded by captionId_.
 */
#include "app/controls/ListColumn.h"

CListColumn::CListColumn(UINT captionId, LPCWSTR name, int defaultWidth, int id, bool shown)
    : name_(name), id_(id), shown_(shown), width_(defaultWidth), captionId_(captionId) {}

CStringLean CListColumn::GetCaption() const {
  if (!explicitCaption_.IsNull()) {
    return explicitCaption_;
  }
  return CStringLean(static_cast<HINSTANCE>(nullptr), captionId_);
}

void CListColumn::SetCaption(const CStringLean& text) { explicitCaption_ = text; }
