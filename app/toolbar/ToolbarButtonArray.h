#pragma once
// The model of the customisable toolbar: its buttons and separators in their fixed order,
// each visible or not. It applies itself to a command bar that holds the same entries (hidden
// buttons keep their place, separators are shown or left out) and stores the visibility in
// HKEY_CURRENT_USER "<base path>\Visibility", one DWORD per entry named by its command id in
// decimal: 1 visible, 0 hidden.
//
// The array owns its buttons: Add hands one over.

#include <vector>

#include "app/toolbar/ToolbarButton.h"

class CCommandBar;

class CToolbarButtonArray {
 public:
  CToolbarButtonArray();
  virtual ~CToolbarButtonArray();
  CToolbarButtonArray(const CToolbarButtonArray&) = delete;
  CToolbarButtonArray& operator=(const CToolbarButtonArray&) = delete;

  int Add(CToolbarButton* button);
  int GetSize() const { return static_cast<int>(buttons_.size()); }
  // Null outside 0 .. size - 1.
  CToolbarButton* GetAt(int index) const;
  CToolbarButton* operator[](int index) const { return GetAt(index); }
  // Every entry when all is set, else the buttons that are not separators.
  int GetCount(bool all) const;
  // Deletes every button.
  void RemoveAll();

  // The labels of the buttons that are not separators, in order, visible or not; each entry
  // points at that button's own label. Built on the first call after a change of the array.
  const std::vector<LPCWSTR>& GetLabelTable();

  // Shows and hides the bar's buttons and separators after the model. The bar holds the
  // model's entries in the model's order.
  void ApplyToCommandBar(CCommandBar* bar) const;

  // FALSE, changing nothing, when the key does not exist; a missing value keeps the entry's
  // current visibility.
  BOOL LoadVisibility(LPCWSTR basePath);
  void SaveVisibility(LPCWSTR basePath) const;

 private:
  std::vector<CToolbarButton*> buttons_;
  std::vector<LPCWSTR> labelTable_;
  bool labelTableBuilt_ = false;
};
