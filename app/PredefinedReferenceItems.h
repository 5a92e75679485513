#pragma once
// The reference items that the program itself gives its activities, stored once, when the
// reference-data database is created: the activity type "WT0" of a new activity, the activity
// type "WT40" of the pause that resuming inserts (not billable, so a pause never counts in the
// day total), and the collaboration type "CT0" of activities done alone. They are ordinary
// items from then on: the user may rename them.

class CQelTypeDatabase;

class PredefinedReferenceItems {
 public:
  PredefinedReferenceItems() = delete;

  // Writes the three items, with their French names, into the open database. False when a
  // write failed.
  static bool Store(CQelTypeDatabase& database);
};
