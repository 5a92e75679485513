#pragma once
// The root of the framework's classes: the object that view-update hints and serialisable
// records are passed around as.

class CObject {
 public:
  CObject() = default;
  virtual ~CObject();
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};
