/*
 * Keeps the toolbar's entries as owned pointers in a fixed order and drives a command bar and the
 * registry from them. Changing the array invalidates a cached table of label pointers that
 * GetLabelTable rebuilds on demand. ApplyToCommandBar deletes the bar's separators and re-inserts
 * those the model shows, then hides or shows each button by command id.
 */
#include "app/toolbar/ToolbarButtonArray.h"

#include "QelCommon/RegistryKey.h"
#include "framework/CommandBar.h"

namespace {

CStringLean VisibilityKeyPath(LPCWSTR basePath) {
  return CStringLean(basePath) + CStringLean(u"\\Visibility");
}

CStringLean ValueName(const CToolbarButton& button) { return CStringLean(static_cast<int>(button.GetCommandId())); }

bool IsSeparatorAt(const CCommandBar& bar, int position) {
  TBBUTTON entry;
  // A position the bar cannot read counts as no separator.
  return bar.GetButton(position, &entry) && (entry.fsStyle & TBSTYLE_SEP) != 0;
}

}  // namespace

CToolbarButtonArray::CToolbarButtonArray() = default;

CToolbarButtonArray::~CToolbarButtonArray() { RemoveAll(); }

int CToolbarButtonArray::Add(CToolbarButton* button) {
  buttons_.push_back(button);
  // The cached table would lack this button's label, so it is rebuilt on its next request.
  labelTableBuilt_ = false;
  return GetSize() - 1;
}

CToolbarButton* CToolbarButtonArray::GetAt(int index) const {
  return index >= 0 && index < GetSize() ? buttons_[static_cast<std::size_t>(index)] : nullptr;
}

int CToolbarButtonArray::GetCount(bool all) const {
  int count = 0;
  for (const CToolbarButton* button : buttons_) {
    if (all || !button->IsSeparator()) {
      ++count;
    }
  }
  return count;
}

void CToolbarButtonArray::RemoveAll() {
  for (CToolbarButton* button : buttons_) {
    delete button;
  }
  buttons_.clear();
  // The table pointed into the labels of the buttons just deleted.
  labelTable_.clear();
  labelTableBuilt_ = false;
}

const std::vector<LPCWSTR>& CToolbarButtonArray::GetLabelTable() {
  if (!labelTableBuilt_) {
    labelTable_.clear();
    for (const CToolbarButton* button : buttons_) {
      if (!button->IsSeparator()) {
        labelTable_.push_back(button->GetLabelText());
      }
    }
    labelTableBuilt_ = true;
  }
  return labelTable_;
}

void CToolbarButtonArray::ApplyToCommandBar(CCommandBar* bar) const {
  if (bar == nullptr) {
    return;
  }
  // The separators are laid out again from the model; buttons stay where they are.
  for (int position = bar->GetButtonCount() - 1; position >= 0; --position) {
    if (IsSeparatorAt(*bar, position)) {
      bar->DeleteButton(position);
    }
  }
  // The bar index of the next entry: every button takes a slot, visible or hidden, as does each
  // visible separator. For the model A, separator (visible), B, separator (hidden), C, the bar
  // ends as A, separator, B, C.
  int position = 0;
  for (const CToolbarButton* button : buttons_) {
    if (!button->IsSeparator()) {
      bar->HideButton(button->GetCommandId(), !button->IsVisible());
      ++position;
    } else if (button->IsVisible()) {
      if (!IsSeparatorAt(*bar, position)) {
        TBBUTTON separator;
        separator.iBitmap = 0;
        separator.idCommand = 0;
        separator.fsState = TBSTATE_ENABLED;
        separator.fsStyle = TBSTYLE_SEP;
        bar->InsertButton(position, separator);
      }
      ++position;
    }
  }
  bar->Invalidate();
}

BOOL CToolbarButtonArray::LoadVisibility(LPCWSTR basePath) {
  CRegistryKey key(HKEY_CURRENT_USER, VisibilityKeyPath(basePath).GetBuffer(), false, true);
  if (!key.IsOpen()) {
    return FALSE;
  }
  for (CToolbarButton* button : buttons_) {
    // Any nonzero stored value counts as visible.
    const DWORD stored = key.ReadDword(ValueName(*button).GetBuffer(), button->IsVisible() ? 1 : 0);
    button->SetVisible(stored != 0);
  }
  return TRUE;
}

void CToolbarButtonArray::SaveVisibility(LPCWSTR basePath) const {
  CRegistryKey key(HKEY_CURRENT_USER, VisibilityKeyPath(basePath).GetBuffer(), true, false);
  // Separators are written too, each under its own command id.
  for (const CToolbarButton* button : buttons_) {
    key.WriteDword(ValueName(*button).GetBuffer(), button->IsVisible() ? 1 : 0);
  }
}
