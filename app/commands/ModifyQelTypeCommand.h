#pragma once
// Gives a listed reference item new values and rewrites its record. The old values are taken
// once, on the first Execute; undo puts them back. Without a database (the reference-data
// reload) only the list changes, in every run.

#include <memory>

#include "QelCommon/QelTypeLean.h"
#include "QelCommon/QelTypeListLean.h"
#include "QelDevCommon/QelTypeDatabase.h"
#include "app/commands/Command.h"

class CModifyQelTypeCommand : public CCommand {
 public:
  // descriptionId: the string shown with undo and redo (none for 0). newValues carries the id of
  // the listed item; with owns the command takes it over, else it keeps a clone.
  CModifyQelTypeCommand(UINT descriptionId, CQelTypeListLean* list, CQelTypeDatabase* database,
                        CQelTypeLean* newValues, BOOL owns, BOOL updateDatabase);
  ~CModifyQelTypeCommand() override;

  // Both refused when the list holds no item with the id.
  BOOL Execute() override;
  BOOL Unexecute() override;

  const CQelTypeLean* GetNewQelType() const { return m_newValues.get(); }
  // The old values once taken, else the listed item with the new values' id (or null).
  CQelTypeLean* GetOldQelType() const;

 private:
  // Gives the listed item these values and writes it when it changed (and writing is asked).
  BOOL Apply(const CQelTypeLean& values, bool write, const char* method, LPCWSTR failure);

  CQelTypeListLean* m_list;
  std::unique_ptr<CQelTypeLean> m_newValues;
  std::unique_ptr<CQelTypeLean> m_oldValues;
  CQelTypeDatabase* m_database;
};
