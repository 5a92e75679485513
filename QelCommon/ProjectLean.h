#pragma once
// A project (reference kind 2): a tree whose long names join the ancestors' names with a
// separator. The name; the cost centre in the second text; the id of the project's hourly
// rate in the third text (empty: inherited from the nearest ancestor that has one); the id of
// the parent project in the extra text (empty: a top-level project). Short legacy ids take the
// prefix "PR".

#include "QelCommon/QelTypeLean.h"

class CProjectLean : public CQelTypeLean {
 public:
  explicit CProjectLean(bool makeNew);
  // Of this kind, about to take the values of a stored record (CQelTypeLean::ForStoredValues).
  explicit CProjectLean(ForStoredValues tag);

  CQelTypeLean* Clone() const override;
  void GetParentId(CStringLean& out) const override;
  void SetParentId(const CStringLean& parentId) override;
  // The name.
  void GetDisplayName(CStringLean& out) const override;
  // The display name of the project's root (its own for a top-level project); empty when the
  // parent cannot be found.
  void GetRootDisplayName(CStringLean& out, const CQelTypeListLean* list) const override;

  CStringLean GetCostCenter() const { return GetSecondText(); }
  void SetCostCenter(const CStringLean& costCenter) { SetSecondText(costCenter); }
  CStringLean GetHourlyRateId() const { return GetThirdText(); }
  void SetHourlyRateId(const CStringLean& rateId) { SetThirdText(rateId); }

  // The hourly-rate id of the nearest ancestor that has one (the project's own is not looked
  // at); empty when none has one or the walk meets a missing or already visited project.
  void GetInheritedHourlyRateId(CStringLean& out, const CQelTypeListLean* list) const;
  // The cost centre and the comment of the project's root, as GetRootDisplayName finds it.
  void GetRootCostCenter(CStringLean& out, const CQelTypeListLean* list) const;
  void GetRootComment(CStringLean& out, const CQelTypeListLean* list, bool truncate,
                      bool newlinesToSpaces) const;
};
