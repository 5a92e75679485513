#pragma once
// One entry of the customisable toolbar: a button or a separator, with its visibility. A
// separator has an image index of -1 and a command id of its own that only names its
// visibility value.

#include "QelCommon/StringLean.h"

class CToolbarButton {
 public:
  static constexpr int kSeparatorImage = -1;

  // Loads the label from the string table.
  CToolbarButton(UINT commandId, bool visible, UINT labelId, int imageIndex);

  UINT GetCommandId() const { return commandId_; }
  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  UINT GetLabelId() const { return labelId_; }
  CStringLean GetLabel() const { return label_; }
  // The label's own text, valid as long as the button lives.
  LPCWSTR GetLabelText() const { return label_.GetBuffer(); }
  int GetBitmapIndex() const { return imageIndex_; }
  bool IsSeparator() const { return separator_; }

 private:
  UINT commandId_;
  bool visible_;
  UINT labelId_;
  CStringLean label_;
  int imageIndex_;
  bool separator_;
};
