/*
 * Unregisters a dying view from its document, if it has one.
 */
#include "framework/core/DocumentView.h"

#include "framework/core/Document.h"

qel::DocumentView::~DocumentView() {
  if (m_pDocument != nullptr) {
    m_pDocument->RemoveView(this);
  }
}
