#pragma once
// The base of everything that handles commands: a table of command handlers and a table
// of update handlers, each for one command id or a range, registered in constructors (the
// replacement of a message map). OnCmdMsg looks in this target's tables; routing classes
// override it to pass the command on (view -> document, frame -> view, frame, application).

#include <functional>
#include <vector>

#include "framework/core/Object.h"
#include "wince/WinCETypes.h"

class CCmdUI;

// Codes for OnCmdMsg.
#define CN_COMMAND 0             // run the command's handler
#define CN_UPDATE_COMMAND_UI (-1)  // run the command's update handler with the CCmdUI
namespace qel {
// Ask whether a handler for the command exists along the route, without running it.
inline constexpr int CN_QUERY_HANDLER = -2;
}  // namespace qel

class CCmdTarget : public CObject {
 public:
  CCmdTarget() = default;
  ~CCmdTarget() override;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;

  // TRUE when a handler of this target (and, in routing overrides, of the targets after it)
  // took the message: ran the command, ran the update handler, or answered the query.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI);

  // Runs a command the way a menu item, a toolbar button or a shortcut does: the update
  // handlers are asked first, and a command that is disabled or that nothing handles does
  // not run. TRUE when a handler ran.
  BOOL RunCommand(UINT nID);

 protected:
  using CommandHandler = std::function<void()>;
  using RangeHandler = std::function<void(UINT nID)>;
  using UpdateHandler = std::function<void(CCmdUI* pCmdUI)>;

  // A later registration for the same id wins, so a derived class overrides its base.
  void OnCommand(UINT nID, CommandHandler handler);
  void OnCommandRange(UINT nFirst, UINT nLast, RangeHandler handler);
  void OnUpdateCommandUI(UINT nID, UpdateHandler handler);
  void OnUpdateCommandUIRange(UINT nFirst, UINT nLast, UpdateHandler handler);

  template <class T>
  void OnCommand(UINT nID, void (T::*handler)()) {
    T* self = static_cast<T*>(this);
    OnCommand(nID, CommandHandler([self, handler] { (self->*handler)(); }));
  }
  template <class T>
  void OnCommandRange(UINT nFirst, UINT nLast, void (T::*handler)(UINT)) {
    T* self = static_cast<T*>(this);
    OnCommandRange(nFirst, nLast, RangeHandler([self, handler](UINT nID) { (self->*handler)(nID); }));
  }
  template <class T>
  void OnUpdateCommandUI(UINT nID, void (T::*handler)(CCmdUI*)) {
    T* self = static_cast<T*>(this);
    OnUpdateCommandUI(nID, UpdateHandler([self, handler](CCmdUI* ui) { (self->*handler)(ui); }));
  }
  template <class T>
  void OnUpdateCommandUIRange(UINT nFirst, UINT nLast, void (T::*handler)(CCmdUI*)) {
    T* self = static_cast<T*>(this);
    OnUpdateCommandUIRange(nFirst, nLast, UpdateHandler([self, handler](CCmdUI* ui) { (self->*handler)(ui); }));
  }

 private:
  struct CommandEntry {
    UINT first;
    UINT last;
    RangeHandler handler;
  };
  struct UpdateEntry {
    UINT first;
    UINT last;
    UpdateHandler handler;
  };
  const CommandEntry* FindCommand(UINT nID) const;
  const UpdateEntry* FindUpdate(UINT nID) const;

  std::vector<CommandEntry> m_commands;
  std::vector<UpdateEntry> m_updates;
};
