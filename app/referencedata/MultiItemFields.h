#pragma once
// The rules of editing several reference items at once, shared by the item sheets' pages and
// the hourly-rate dialog:
// - a single-item field is filled and written only when one item is edited (the windows see to
//   that themselves);
// - a shared text that differs between the items shows empty and is written only once the user
//   changed it;
// - a flag that differs shows an indeterminate three-state box that writes nothing;
// - a comment is written only to the items whose stored comment the edit does not already show:
//   a text edit shows every kind of line break as its own, so the text it hands back can differ
//   from the stored one although the user changed nothing.

#include <functional>

#include "QelCommon/StringLean.h"

class CQelTypeLean;
class CQelTypeListLean;
class CWnd;
class QPlainTextEdit;

class CMultiItemFields {
 public:
  using TextReader = std::function<CStringLean(const CQelTypeLean&)>;

  // The first item's text, and FALSE; the empty text and TRUE (mixed) when a later item's text
  // differs. The empty text and FALSE for an empty list.
  static bool SharedText(const CQelTypeListLean* list, const TextReader& read, CStringLean& out);
  // Shows the shared text in the window's control; TRUE when the items differ.
  static bool ShowSharedText(CWnd* window, int controlId, const CQelTypeListLean* list, const TextReader& read);

  // Shows the first item's comment, or nothing when the items' comments differ; TRUE then
  // (the text is mixed).
  static bool ShowSharedComment(QPlainTextEdit* edit, const CQelTypeListLean* list);
  // Gives the edit's text as comment to every item whose stored comment does not show as that
  // very text.
  static void ApplySharedComment(const QPlainTextEdit* edit, CQelTypeListLean* list);

  // Ticks the box as the first item says (ticked for an empty list); a three-state box showing
  // indeterminate when the items differ.
  static void ShowSharedFlag(CWnd* window, int boxId, const CQelTypeListLean* list,
                             const std::function<bool(const CQelTypeLean&)>& read);
  // Writes the box's state to every item unless it is indeterminate.
  static void ApplySharedFlag(const CWnd* window, int boxId, CQelTypeListLean* list,
                              const std::function<void(CQelTypeLean&, bool)>& write);

  // The control's text without leading and trailing white space.
  static CStringLean TrimmedText(const CWnd* window, int controlId);
};
