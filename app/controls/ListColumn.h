#pragma once
// One column of a report list: its key name (also the registry value of its width), the
// owner's id for it, its caption, width and whether the header shows it. A column with the id
// -1 is fixed: the column chooser does not offer it and fitting gives it a fixed width.

#include "QelCommon/StringLean.h"

class CListColumn {
 public:
  static constexpr int kFixedId = -1;

  // Enabled, without an explicit caption.
  CListColumn(UINT captionId, LPCWSTR name, int defaultWidth, int id, bool shown);

  // The explicit caption when one was set (an empty one counts), else the caption string.
  CStringLean GetCaption() const;
  void SetCaption(const CStringLean& text);
  bool IsFixed() const { return id_ == kFixedId; }

  const CStringLean& GetName() const { return name_; }
  int GetId() const { return id_; }
  UINT GetCaptionId() const { return captionId_; }
  bool IsShown() const { return shown_; }
  void SetShown(bool shown) { shown_ = shown; }
  // Only enabled columns are stored, restored and ordered.
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  int GetWidth() const { return width_; }
  void SetWidth(int width) { width_ = width; }
  // The user gave the column its width: fitting the columns to their texts when the list fills
  // or changes leaves it alone.
  bool IsSizedByUser() const { return sizedByUser_; }
  void SetSizedByUser(bool sized) { sizedByUser_ = sized; }
  // The widest text the column's format can show (a time column's latest time, say): a fit
  // leaves the column no narrower, even while its cells are empty. Empty for none.
  const CStringLean& GetWidestText() const { return widestText_; }
  void SetWidestText(const CStringLean& text) { widestText_ = text; }

 private:
  CStringLean name_;
  int id_;
  bool shown_;
  bool enabled_ = true;
  CStringLean explicitCaption_;
  int width_;
  UINT captionId_;
  bool sizedByUser_ = false;
  CStringLean widestText_;
};
