#pragma once
// The main toolbar's button model as the main window fills it: command id, shown by default,
// label string id, image index (-1 for a separator).

#include <vector>

#include "app/toolbar/ToolbarButtonArray.h"

namespace qel::test {

struct ToolbarEntry {
  UINT command;
  bool shown;
  UINT label;
  int image;
};

inline const std::vector<ToolbarEntry>& DayViewToolbarEntries() {
  static const std::vector<ToolbarEntry> entries = {
      {32788, true, 65013, 0},  {32885, true, 111, -1},   {32777, true, 65037, 1},  {32778, true, 65038, 2},
      {32779, true, 65039, 3},  {32886, true, 111, -1},   {32868, false, 112, 4},   {32869, false, 113, 5},
      {32870, false, 114, 6},   {32783, true, 65040, 7},  {32887, true, 111, -1},   {32780, true, 65041, 8},
      {32781, true, 65042, 9},  {32888, true, 111, -1},   {32815, false, 65036, 10}, {32867, false, 115, 11},
      {32874, false, 116, 12},  {32801, true, 65043, 13}, {32793, false, 117, 14},  {32794, true, 65045, 15},
      {32889, false, 111, -1},  {1095, false, 104, 16},   {1096, false, 105, 17},   {1097, false, 106, 18},
  };
  return entries;
}

inline void FillDayViewToolbar(CToolbarButtonArray& model) {
  for (const ToolbarEntry& entry : DayViewToolbarEntries()) {
    model.Add(new CToolbarButton(entry.command, entry.shown, entry.label, entry.image));
  }
}

}  // namespace qel::test
