#pragma once
// Adds a reference item (activity type, project, person, collaboration type, hourly rate) to its
// list and to the reference-data database. The list receives a clone, so the command can replay.
// Without a database (the reference-data reload) only the list changes, in every run.

#include <memory>

#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "app/commands/Command.h"

class CAddQelTypeCommand : public CCommand {
 public:
  // descriptionId: the string shown with undo and redo (none for 0). With owns the command takes
  // the item over, else it keeps a clone.
  CAddQelTypeCommand(UINT descriptionId, CQelTypeListLean* list, CQelTypeDatabase* database,
                     CQelTypeLean* item, BOOL owns, BOOL updateDatabase);
  ~CAddQelTypeCommand() override;

  // Refused while the list already holds an item with the id.
  BOOL Execute() override;
  // Refused when the list holds no item with the id any more.
  BOOL Unexecute() override;

  const CQelTypeLean* GetQelType() const { return m_item.get(); }

 private:
  CQelTypeListLean* m_list;
  std::unique_ptr<CQelTypeLean> m_item;
  CQelTypeDatabase* m_database;
};
