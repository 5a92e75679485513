/*
 * Checks LoadStringW and qel::LoadStringResource against texts of the program's string table,
 * looked up by numeric ID. The tests drive LoadStringW with buffers of different sizes, large
 * enough, too small, of one unit, of size zero to get a pointer into the table, or null, plus an
 * absent ID. Texts are compared after conversion to UTF-8 through QString so that a failure prints
 * readable accented text.
 */
#include "wince/Resources.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

namespace {

// An ID with no string in the table.
constexpr UINT kMissingId = 4242;
// An ID whose text is longer than 64 units, used for the cut and pointer cases.
constexpr UINT kDeleteActivitiesQuestion = 65025;
const std::u16string kDeleteActivitiesText =
    u"Êtes-vous sûr de vouloir supprimer toutes les activités de la base de données ? Ceci les "
    u"supprimera également de votre PC lors de la prochaine synchronisation - ou immédiatement si "
    u"vous êtes connecté.";

std::string Narrow(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

struct KnownString {
  UINT id;
  std::u16string text;
};

TEST(Resources, KnownStringsHaveTheirExactText) {
  const std::vector<KnownString> known = {
      {65051, u"Quellorax - Avertissement"},
      {65095, u"Ce nom existe déjà."},
      {65122, u"Le nom de doit pas être vide."},  // as written, typo included
      {117, u"Metter à jour l'heure de fin"},
      {65047, u"Format de la data"},
      {116, u"Fractionner && insérer une activité"},
      {65012, u"JP"},
      {140, u"Lu"},
      {65085, u" : "},  // blanks around the colon are part of the text
      {148, u" :"},
      {65118, u" "},
      {65148, u"Les projets sélectionnés ont des sous-projets non sélectionnés. Vous avez sélectionné %d "
              u"projets, et %d sous-projets supplémentaires seront supprimés. Continuer malgré tout ?"},
      {128, u"QelDev\n\nQelDev\n\n\nQelDev.Document\nQelDev Document"},
  };
  for (const KnownString& string : known) {
    WCHAR buffer[512];
    const int length = LoadStringW(nullptr, string.id, buffer, 512);
    EXPECT_EQ(Narrow(buffer), Narrow(string.text)) << string.id;
    // The returned count is in UTF-16 units without the terminator, which is what size() counts.
    EXPECT_EQ(length, static_cast<int>(string.text.size())) << string.id;
    EXPECT_EQ(Narrow(qel::LoadStringResource(string.id)), Narrow(string.text)) << string.id;
  }
}

TEST(Resources, LongStringIsCutToTheBufferOrLoadedWhole) {
  ASSERT_GT(kDeleteActivitiesText.size(), 64u);
  std::vector<WCHAR> buffer(65 + 1, u'#');
  // A buffer of 64 characters plus the terminator: 64 are copied, which tells the caller to grow.
  EXPECT_EQ(LoadStringW(nullptr, kDeleteActivitiesQuestion, buffer.data(), 65), 64);
  EXPECT_EQ(std::u16string(buffer.data()), kDeleteActivitiesText.substr(0, 64));
  // Only 65 units were passed, so the terminator went to index 64 and index 65 kept its '#'.
  EXPECT_EQ(buffer[65], u'#');

  buffer.assign(256, u'#');
  EXPECT_EQ(LoadStringW(nullptr, kDeleteActivitiesQuestion, buffer.data(), 256),
            static_cast<int>(kDeleteActivitiesText.size()));
  EXPECT_EQ(Narrow(buffer.data()), Narrow(kDeleteActivitiesText));
  EXPECT_EQ(Narrow(qel::LoadStringResource(kDeleteActivitiesQuestion)), Narrow(kDeleteActivitiesText));
}

TEST(Resources, MissingIdLoadsNothing) {
  WCHAR buffer[8] = u"old";
  // Resetting the last error makes sure the code checked below comes from this call.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(LoadStringW(nullptr, kMissingId, buffer, 8), 0);
  // Even on failure the first unit is set to zero, so the old text is gone.
  EXPECT_EQ(buffer[0], u'\0');
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_TRUE(qel::LoadStringResource(kMissingId).empty());
  const WCHAR* pointer = nullptr;
  // In pointer mode a missing ID leaves the pointer null.
  EXPECT_EQ(LoadStringW(nullptr, kMissingId, reinterpret_cast<LPWSTR>(&pointer), 0), 0);
  EXPECT_EQ(pointer, nullptr);
}

TEST(Resources, BufferOfOneHoldsOnlyTheTerminator) {
  WCHAR buffer[2] = {u'x', u'#'};
  // One unit leaves room only for the terminator, so no character is copied and 0 comes back.
  EXPECT_EQ(LoadStringW(nullptr, 65051, buffer, 1), 0);
  EXPECT_EQ(buffer[0], u'\0');
  EXPECT_EQ(buffer[1], u'#');
}

TEST(Resources, BufferSizeZeroGivesAPointerToTheStringItself) {
  const WCHAR* pointer = nullptr;
  // With size zero the buffer argument is taken as the place to store a pointer to the table's own
  // text, which is then read by the returned length.
  const int length = LoadStringW(nullptr, kDeleteActivitiesQuestion, reinterpret_cast<LPWSTR>(&pointer), 0);
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(length, static_cast<int>(kDeleteActivitiesText.size()));
  EXPECT_EQ(Narrow(std::u16string(pointer, length)), Narrow(kDeleteActivitiesText));
}

TEST(Resources, NullBufferIsRefused) {
  // A null buffer with a nonzero size returns 0 and sets ERROR_INVALID_PARAMETER.
  EXPECT_EQ(LoadStringW(nullptr, 65051, nullptr, 10), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
