#pragma once
// The framework's exceptions: thrown by value, caught as const CException&. An exception that
// leaves InitInstance abandons the start-up: the framework ends the program through
// ExitInstance, as when InitInstance answers FALSE.

#include <exception>

class CException : public std::exception {
 public:
  const char* what() const noexcept override { return "CException"; }
};
