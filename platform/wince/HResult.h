#pragma once
// The device's result codes (HRESULT): 0 or positive for success, negative for failure. A system
// error code becomes a failure of facility 7 (HRESULT_FROM_WIN32).

#include "wince/WinCETypes.h"

using HRESULT = LONG;

#define S_OK (static_cast<HRESULT>(0L))
#define S_FALSE (static_cast<HRESULT>(1L))
#define E_FAIL (static_cast<HRESULT>(0x80004005L))
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057L))
#define E_OUTOFMEMORY (static_cast<HRESULT>(0x8007000EL))

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

// The low 16 bits of the error ORed with 0x80070000; 0 (no error) stays 0.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD error) {
  return error == 0 ? S_OK : static_cast<HRESULT>((error & 0x0000FFFFu) | 0x80070000u);
}
