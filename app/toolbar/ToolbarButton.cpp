/*
 * Builds one toolbar entry; an image index of kSeparatorImage marks it as a separator.
 */
#include "app/toolbar/ToolbarButton.h"

CToolbarButton::CToolbarButton(UINT commandId, bool visible, UINT labelId, int imageIndex)
    : commandId_(commandId),
      visible_(visible),
      labelId_(labelId),
      label_(static_cast<HINSTANCE>(nullptr), labelId),
      imageIndex_(imageIndex),
      separator_(imageIndex == kSeparatorImage) {}
