#pragma once
// Several commands executed and undone as one undo step (a split, for example): the children run
// in order and are undone in reverse.

#include <memory>
#include <vector>

#include "app/commands/Command.h"

class CCompositeCommand : public CCommand {
 public:
  using Commands = std::vector<std::unique_ptr<CCommand>>;

  explicit CCompositeCommand(const CStringLean& description);

  // Appends the command, or puts it before the first child with atFront. The composite owns it.
  void Add(std::unique_ptr<CCommand> command, bool atFront = false);
  const Commands& GetCommands() const { return m_commands; }

  // Executes every child in order, their records in one transaction of the store. A child that
  // refuses, or a store that refuses the whole, takes the children run before it back in their
  // lists (the store keeps none of their records), so that the composite acts whole or not at
  // all, and the composite refuses.
  BOOL Execute() override;
  // TRUE when every child can execute; stops at the first that cannot.
  BOOL CanExecute() override;
  // Undoes every child from the last to the first, in one transaction; on a refusal the
  // children already undone are executed again in their lists only, and the composite refuses.
  BOOL Unexecute() override;
  BOOL CanUnexecute() override;
  // Its own description when not empty; else the only child's; else its own (empty) one.
  const CStringLean& GetDescription() override;

 private:
  Commands m_commands;
};
