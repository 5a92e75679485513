#pragma once
// Deletes a reference item from its list and from the reference-data database. The command finds
// the item by id and holds it while it is deleted; undo appends it to the list again. Without a
// database (the reference-data reload) only the list changes, in every run.

#include <memory>

#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelCommon/StringLean.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "app/commands/Command.h"

class CDeleteQelTypeCommand : public CCommand {
 public:
  // descriptionId: the string shown with undo and redo (none for 0).
  CDeleteQelTypeCommand(UINT descriptionId, CQelTypeListLean* list, CQelTypeDatabase* database,
                        const CStringLean& itemId, BOOL updateDatabase);
  ~CDeleteQelTypeCommand() override;

  // Refused when the list holds no item with the id.
  BOOL Execute() override;
  // Refused while the list holds an item with the id again.
  BOOL Unexecute() override;

  // The held item once deleted, else the listed item with the id (or null).
  CQelTypeLean* GetQelType() const;

 private:
  CQelTypeListLean* m_list;
  CStringLean m_itemId;
  std::unique_ptr<CQelTypeLean> m_held;  // while executed
  CQelTypeDatabase* m_database;
};
