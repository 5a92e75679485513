/*
 * Adds a reference item to its list, and to its database when the command writes, and removes it
 * again on undo. Whenever the database refuses a step, the list is put back, so that list and
 * store agree.
 */
#include "app/commands/AddQelTypeCommand.h"

#include "QelCommon/LogSite.h"
#include "app/MethodTrace.h"
#include "app/commands/QelTypeRecords.h"

// Without owns, the item is cloned, so the caller keeps its own; a null item stays null, and
// Execute and Unexecute then refuse.
CAddQelTypeCommand::CAddQelTypeCommand(UINT descriptionId, CQelTypeListLean* list,
                                       CQelTypeDatabase* database, CQelTypeLean* item, BOOL owns,
                                       BOOL updateDatabase)
    : m_list(list), m_item(owns || !item ? item : item->Clone()), m_database(database) {
  qel::MethodTrace trace("CAddQelTypeCommand::CAddQelTypeCommand");
  m_bUpdateDatabase = updateDatabase;
  SetDescription(qel::LoadCommandDescription(descriptionId).GetBuffer());
}

CAddQelTypeCommand::~CAddQelTypeCommand() {
  qel::MethodTrace trace("CAddQelTypeCommand::~CAddQelTypeCommand");
}

BOOL CAddQelTypeCommand::Execute() {
  qel::MethodTrace trace("CAddQelTypeCommand::Execute");
  if (!m_list || !m_item) {
    return FALSE;
  }
  const CStringLean id = m_item->GetId();
  if (m_list->IndexOfId(id) >= 0) {
    QEL_LOG_SITE("CAddQelTypeCommand::Execute", kLogUnexpected)
        .Write(u"Qel type already listed; Qel type id = '%s'", LogText(id));
    return FALSE;
  }
  // The list gets its own clone, so m_item stays intact for a redo after Unexecute has destroyed
  // the listed copy.
  std::unique_ptr<CQelTypeLean> clone(m_item->Clone());
  m_list->AddType(clone.get());
  // With m_bUpdateDatabase clear (a reload merge), the item is listed without being written.
  if (m_database && m_bUpdateDatabase && !qel::AddTypeRecord(*m_database, *clone)) {
    QEL_LOG_SITE("CAddQelTypeCommand::Execute", kLogFailure).Write(u"Can't add type to database");
    // The clone comes out of the list again and the unique_ptr deletes it, so nothing is left
    // changed.
    m_list->RemoveAt(m_list->IndexOf(clone.get()), true);
    return FALSE;
  }
  clone.release();  // listed now
  // Any later run (a redo) writes the database.
  m_bUpdateDatabase = TRUE;
  return TRUE;
}

BOOL CAddQelTypeCommand::Unexecute() {
  qel::MethodTrace trace("CAddQelTypeCommand::Unexecute");
  if (!m_list || !m_item) {
    return FALSE;
  }
  const int index = m_list->IndexOfId(m_item->GetId());
  if (index < 0) {
    QEL_LOG_SITE("CAddQelTypeCommand::Unexecute", kLogUnexpected)
        .Write(u"Qel type not found; Qel type id = '%s'", LogText(m_item->GetId()));
    return FALSE;
  }
  std::unique_ptr<CQelTypeLean> removed(m_list->GetAt(index));
  m_list->RemoveAt(index, true);
  // Undo writes whenever there is a database, whatever m_bUpdateDatabase said; on refusal the item
  // goes back at its old index.
  if (m_database && !qel::DeleteTypeRecord(*m_database, *removed)) {
    QEL_LOG_SITE("CAddQelTypeCommand::Unexecute", kLogFailure)
        .Write(u"Can't delete type from database");
    m_list->InsertType(index, removed.release());
    return FALSE;
  }
  return TRUE;
}
