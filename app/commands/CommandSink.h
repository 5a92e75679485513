#pragma once
// Where commands go: the sink checks a command, executes it and records it for undo. The document
// implements it; the day view forwards to it; every editing dialog and property sheet is given
// one and hands its commands to it.

#include <memory>

#include "app/commands/Command.h"
#include "wince/WinCETypes.h"

class CCommandSink {
 public:
  // Takes the command over in every case: a command that is refused (CanExecute or Execute
  // answers FALSE) is not recorded and is destroyed. TRUE when it was executed and recorded.
  virtual BOOL ExecuteCommand(std::unique_ptr<CCommand> command) = 0;

 protected:
  ~CCommandSink() = default;
};
