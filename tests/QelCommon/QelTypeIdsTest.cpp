/*
 * Checks the type id helpers. Each Normalize function puts its kind's two-letter prefix in front
 * of an id of one to nine characters. It leaves empty, null and longer ids as they are.
 * StripTypeIdPrefix removes two characters under the same length rule, so stripping gives back the
 * number that normalizing was given.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QelCommon/QelTypeIds.h"
#include "ReferenceTestSupport.h"

namespace {

using qel::test::Text;

// ---------------------------------------------------------------------------------------------
// Legacy numeric ids take the kind's prefix; longer ids and the empty id stay as they are

struct NormalizeCase {
  const char* name;
  // The free functions are stored by name, so one table covers all four kinds.
  std::function<CStringLean(const CStringLean&)> normalize;
  const char16_t* id;
  const char16_t* expected;
};

TEST(QelTypeIds, NormalizeAddsTheKindPrefixToIdsOfOneToNineCharacters) {
  const std::vector<NormalizeCase> cases = {
      {"work type, one digit", NormalizeWorkTypeId, u"7", u"WT7"},
      {"work type, nine characters", NormalizeWorkTypeId, u"123456789", u"WT123456789"},
      {"work type, ten characters", NormalizeWorkTypeId, u"1234567890", u"1234567890"},
      {"work type, device id", NormalizeWorkTypeId, u"CE-1d9a-5f00-0-3e8", u"CE-1d9a-5f00-0-3e8"},
      {"work type, empty", NormalizeWorkTypeId, u"", u""},
      {"project, one digit", NormalizeProjectId, u"3", u"PR3"},
      {"project, ten characters", NormalizeProjectId, u"abcdefghij", u"abcdefghij"},
      {"project, empty", NormalizeProjectId, u"", u""},
      {"person", NormalizePersonId, u"42", u"PE42"},
      {"person, device id", NormalizePersonId, u"CE-a-b-c-d", u"CE-a-b-c-d"},
      {"collaboration type", NormalizeCollaborationTypeId, u"0", u"CT0"},
      {"collaboration type, nine", NormalizeCollaborationTypeId, u"000000000", u"CT000000000"},
  };
  for (const NormalizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A device-made id such as "CE-…" is longer than nine characters, so it passes through
    // unprefixed.
    EXPECT_EQ(Text(c.normalize(CStringLean(c.id))), c.expected);
  }
}

TEST(QelTypeIds, NormalizeOfANullIdStaysNull) {
  // A null id stays null and is not turned into the empty string of the empty cases.
  EXPECT_TRUE(NormalizeProjectId(CStringLean()).IsNull());
}

struct StripCase {
  const char16_t* id;
  const char16_t* expected;
};

TEST(QelTypeIds, StripRemovesTwoCharactersFromIdsOfOneToNineCharacters) {
  // The length rule counts the whole id, prefix included. "PE1234567" has nine characters and
  // loses "PE"; "WT12345678" has ten and is kept.
  const std::vector<StripCase> cases = {
      {u"WT14", u"14"},
      {u"PR123456", u"123456"},
      {u"CT0", u"0"},
      {u"PE1234567", u"1234567"},
      // Ten characters and more: not a legacy id.
      {u"WT12345678", u"WT12345678"},
      {u"CE-1d9a-5f00-0-3e8", u"CE-1d9a-5f00-0-3e8"},
      {u"", u""},
  };
  for (const StripCase& c : cases) {
    SCOPED_TRACE(qel::test::Narrow(c.id));
    EXPECT_EQ(Text(StripTypeIdPrefix(CStringLean(c.id))), c.expected);
  }
}

TEST(QelTypeIds, StripUndoesNormalizeForLegacyIds) {
  // "1234567" normalizes to nine characters, the longest id that Strip still shortens.
  for (const char16_t* number : {u"1", u"40", u"1234567"}) {
    SCOPED_TRACE(qel::test::Narrow(number));
    EXPECT_EQ(Text(StripTypeIdPrefix(NormalizeWorkTypeId(CStringLean(number)))), number);
  }
}

}  // namespace
