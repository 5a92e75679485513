#pragma once
// The model's texts (CStringLean) as the window code's texts take them, and back, unit for unit
// (see wince/WideQString.h).

#include <QString>

#include "QelCommon/StringLean.h"
#include "framework/core/String.h"
#include "wince/WideQString.h"

namespace qel {

inline QString ToQt(const CStringLean& text) { return WideToQString(text.GetBuffer(), text.GetLength()); }

inline CStringLean FromQt(const QString& text) { return CStringLean(reinterpret_cast<LPCWSTR>(text.utf16())); }

inline CStringLean ToLean(const CString& text) { return CStringLean(text.GetString()); }

}  // namespace qel
