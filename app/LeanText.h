#pragma once
// The model's texts (CStringLean) as the window code's texts take them, and back.

#include <QString>

#include "QelCommon/StringLean.h"
#include "framework/core/String.h"

namespace qel {

inline QString ToQt(const CStringLean& text) { return QString::fromUtf16(text.GetBuffer(), text.GetLength()); }

inline CStringLean FromQt(const QString& text) { return CStringLean(reinterpret_cast<LPCWSTR>(text.utf16())); }

inline CStringLean ToLean(const CString& text) { return CStringLean(text.GetString()); }

}  // namespace qel
