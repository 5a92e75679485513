/*
 * Deletes one item, by id, from a typed list and its database record, and restores it on undo.
 * Execute moves the item from the list into m_held and deletes its record; Unexecute appends it to
 * the list and adds the record again. m_held is set only while the item is deleted. Each method
 * undoes its list change when the record cannot be written.
 */
#include "app/commands/DeleteQelTypeCommand.h"

#include "QelCommon/LogSite.h"
#include "app/MethodTrace.h"
#include "app/commands/QelTypeRecords.h"

CDeleteQelTypeCommand::CDeleteQelTypeCommand(UINT descriptionId, CQelTypeListLean* list,
                                             CQelTypeDatabase* database, const CStringLean& itemId,
                                             BOOL updateDatabase)
    : m_list(list), m_itemId(itemId), m_database(database) {
  qel::MethodTrace trace("CDeleteQelTypeCommand::CDeleteQelTypeCommand");
  m_bUpdateDatabase = updateDatabase;
  SetDescription(qel::LoadCommandDescription(descriptionId).GetBuffer());
}

CDeleteQelTypeCommand::~CDeleteQelTypeCommand() {
  qel::MethodTrace trace("CDeleteQelTypeCommand::~CDeleteQelTypeCommand");
}

// While the item is deleted, the held one is returned; otherwise the listed one with that current
// id, or null.
CQelTypeLean* CDeleteQelTypeCommand::GetQelType() const {
  if (m_held) {
    return m_held.get();
  }
  return m_list ? m_list->FindByCurrentId(m_itemId) : nullptr;
}

BOOL CDeleteQelTypeCommand::Execute() {
  qel::MethodTrace trace("CDeleteQelTypeCommand::Execute");
  // Refused while the item is already held.
  if (!m_list || m_held) {
    return FALSE;
  }
  const int index = m_list->IndexOfId(m_itemId);
  if (index < 0) {
    QEL_LOG_SITE("CDeleteQelTypeCommand::Execute", kLogUnexpected)
        .Write(u"Qel type not found; Qel type id = '%s'", LogText(m_itemId));
    return FALSE;
  }
  // Ownership passes to the command before the list drops the item.
  m_held.reset(m_list->GetAt(index));
  m_list->RemoveAt(index, true);
  // The first run may skip the delete when updateDatabase was FALSE; every redo writes.
  if (m_database && m_bUpdateDatabase && !qel::DeleteTypeRecord(*m_database, *m_held)) {
    QEL_LOG_SITE("CDeleteQelTypeCommand::Execute", kLogFailure)
        .Write(u"Can't delete type from database");
    // Back at its old index, so a failed delete leaves the list as it was.
    m_list->InsertType(index, m_held.release());
    return FALSE;
  }
  m_bUpdateDatabase = TRUE;
  return TRUE;
}

BOOL CDeleteQelTypeCommand::Unexecute() {
  qel::MethodTrace trace("CDeleteQelTypeCommand::Unexecute");
  if (!m_list || !m_held) {
    return FALSE;
  }
  QEL_LOG_SITE("CDeleteQelTypeCommand::Unexecute", kLogVerbose)
      .Write(u"Qel type id = '%s'", LogText(m_held->GetId()));
  // An item listed again with the same id blocks the undo, which keeps ids unique.
  if (m_list->IndexOfId(m_held->GetId()) >= 0) {
    QEL_LOG_SITE("CDeleteQelTypeCommand::Unexecute", kLogUnexpected)
        .Write(u"Qel type already listed; Qel type id = '%s'", LogText(m_held->GetId()));
    return FALSE;
  }
  CQelTypeLean* restored = m_held.get();
  m_list->AddType(m_held.release());  // back at the end of the list
  // Undo writes whenever there is a database. Unlike a failed delete, undo does not restore the
  // old position.
  if (m_database && !qel::AddTypeRecord(*m_database, *restored)) {
    QEL_LOG_SITE("CDeleteQelTypeCommand::Unexecute", kLogFailure)
        .Write(u"Can't add type to the database");
    m_list->RemoveAt(m_list->IndexOf(restored), true);
    m_held.reset(restored);
    return FALSE;
  }
  return TRUE;
}
