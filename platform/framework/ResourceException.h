#pragma once
// A resource the program needs could not be had (a window class, a window).

#include "framework/Exception.h"

class CResourceException : public CException {
 public:
  const char* what() const noexcept override { return "CResourceException"; }
};

[[noreturn]] void AfxThrowResourceException();
