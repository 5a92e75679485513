#pragma once
// The interface through which a record tells the lists that hold it that its values changed;
// a typed list answers by passing OnItemChanged on to its observers.

class CItemListenerLean {
 public:
  virtual void OnAfterModify(void* item) = 0;

 protected:
  // Listeners are never deleted through this interface.
  ~CItemListenerLean() = default;
};
