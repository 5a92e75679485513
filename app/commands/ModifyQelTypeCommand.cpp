/*
 * Replaces a listed reference item's values with those the command holds, and undo puts back a
 * clone taken on the first apply. Apply finds the item by its current id, takes a snapshot of it
 * and assigns the values. It rewrites the record only when the item is marked modified afterwards.
 * A failed rewrite restores the snapshot and refuses the command.
 */
#include "app/commands/ModifyQelTypeCommand.h"

#include "QelCommon/LogSite.h"
#include "app/MethodTrace.h"
#include "app/commands/QelTypeRecords.h"
#include "app/commands/QelTypeSnapshot.h"

CModifyQelTypeCommand::CModifyQelTypeCommand(UINT descriptionId, CQelTypeListLean* list,
                                             CQelTypeDatabase* database, CQelTypeLean* newValues,
                                             BOOL owns, BOOL updateDatabase)
    : m_list(list),
      m_newValues(owns || !newValues ? newValues : newValues->Clone()),
      m_database(database) {
  qel::MethodTrace trace("CModifyQelTypeCommand::CModifyQelTypeCommand");
  m_bUpdateDatabase = updateDatabase;
  SetDescription(qel::LoadCommandDescription(descriptionId).GetBuffer());
}

CModifyQelTypeCommand::~CModifyQelTypeCommand() {
  qel::MethodTrace trace("CModifyQelTypeCommand::~CModifyQelTypeCommand");
}

CQelTypeLean* CModifyQelTypeCommand::GetOldQelType() const {
  if (m_oldValues) {
    return m_oldValues.get();
  }
  // Before the first Execute the listed item still holds the old values, so it is returned in
  // their place.
  return m_list && m_newValues ? m_list->FindByCurrentId(m_newValues->GetId()) : nullptr;
}

BOOL CModifyQelTypeCommand::Apply(const CQelTypeLean& values, bool write, const char* method,
                                  LPCWSTR failure) {
  // Apply does not check m_list itself; both callers refuse first when it is null.
  CQelTypeLean* item = m_list->FindByCurrentId(values.GetId());
  if (!item) {
    QEL_LOG_SITE(method, kLogUnexpected)
        .Write(u"Qel type not found; Qel type id = '%s'", LogText(values.GetId()));
    return FALSE;
  }
  if (!m_oldValues) {
    m_oldValues.reset(item->Clone());
  }
  const qel::QelTypeSnapshot before(item, true);
  *item = values;
  // If the item is not marked modified after the assignment, nothing is written and the apply
  // still succeeds.
  if (write && item->IsModified() && !qel::RewriteTypeRecord(*m_database, *item)) {
    QEL_LOG_SITE(method, kLogFailure).Write(failure);
    before.Restore();
    return FALSE;
  }
  item->SetModified(false);
  return TRUE;
}

BOOL CModifyQelTypeCommand::Execute() {
  qel::MethodTrace trace("CModifyQelTypeCommand::Execute");
  if (!m_list || !m_newValues ||
      !Apply(*m_newValues, m_database && m_bUpdateDatabase, "CModifyQelTypeCommand::Execute",
             u"Can't modify type in database")) {
    return FALSE;
  }
  // Every redo writes when a database exists, even if the first run was told not to.
  m_bUpdateDatabase = TRUE;
  return TRUE;
}

BOOL CModifyQelTypeCommand::Unexecute() {
  qel::MethodTrace trace("CModifyQelTypeCommand::Unexecute");
  if (!m_list || !m_oldValues) {
    return FALSE;
  }
  // Undo writes whenever there is a database, regardless of updateDatabase.
  return Apply(*m_oldValues, m_database != nullptr, "CModifyQelTypeCommand::Unexecute",
               u"Can't modify type in the database");
}
