#include "app/LargeIconsOption.h"

#if __has_include("app/QelDevSettings.h")

#include "app/QelDevSettings.h"

bool qel::UsesLargeIcons(const CQelDevSettings* settings) {
  return settings != nullptr && settings->GetUseLargeIcons() != FALSE;
}

#else

// The window bases build before the settings object joins the library; until then no
// settings ask for large icons.
bool qel::UsesLargeIcons(const CQelDevSettings* /*settings*/) { return false; }

#endif
