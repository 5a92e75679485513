#pragma once
// Whether the settings ask for large icons: list rows two lines high and a taller command bar
// in the dialogs. The window bases ask it here, so they need no more of the settings object.

class CQelDevSettings;

namespace qel {

// False without settings.
bool UsesLargeIcons(const CQelDevSettings* settings);

}  // namespace qel
