/*
 * Round-trip and failure tests for CArchiveLean. Values written one after another must read back
 * in the same order from the written block. A read past the block's end must leave the archive
 * failed for every later read too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QelCommon/ArchiveLean.h"

namespace {

std::u16string Text(const CStringLean& s) { return s.GetBuffer(); }

struct StringCase {
  const char* name;
  CStringLean text;
};

TEST(ArchiveLean, StringsNumbersAndBytesComeBackAsTheyWereWritten) {
  const std::vector<StringCase> cases = {
      {"null", CStringLean()},
      {"empty", CStringLean(u"")},
      {"accents and a character above 0xFF", CStringLean(u"Réunion €")},
      {"line breaks", CStringLean(u"a\r\nb\n")},
  };
  CArchiveLean stored;
  for (const auto& c : cases) {
    stored.WriteString(c.text);
  }
  stored.WriteDword(0xFFFFFFFFu);
  stored.WriteByte(0x80);
  stored.WriteDword(0x01020304u);

  CArchiveLean loading(stored.GetBlock());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CStringLean read = loading.ReadString();
    EXPECT_EQ(Text(read), Text(c.text));
    // The text comparison alone is backed by separate checks of the null and empty states, so each
    // state must survive the round trip.
    EXPECT_EQ(read.IsNull(), c.text.IsNull());
    EXPECT_EQ(read.IsEmpty(), c.text.IsEmpty());
  }
  EXPECT_EQ(loading.ReadDword(), 0xFFFFFFFFu);
  EXPECT_EQ(loading.ReadByte(), 0x80);
  EXPECT_EQ(loading.ReadDword(), 0x01020304u);
  // IsAtEnd shows that the reads used up exactly the bytes written, with none left over.
  EXPECT_TRUE(loading.IsAtEnd());
  EXPECT_FALSE(loading.IsFailed());
}

TEST(ArchiveLean, NumbersAreLittleEndian) {
  CArchiveLean stored;
  stored.WriteDword(0x11223344u);
  EXPECT_EQ(stored.GetBlock(), (std::vector<BYTE>{0x44, 0x33, 0x22, 0x11}));
}

struct ShortBlockCase {
  const char* name;
  std::vector<BYTE> block;
};

TEST(ArchiveLean, AReadBeyondTheBlockFailsAndEveryLaterReadToo) {
  const std::vector<ShortBlockCase> cases = {
      {"empty block", {}},
      {"three bytes of a length", {1, 0, 0}},
      {"length beyond the block", {5, 0, 0, 0, u'a', 0}},
      {"huge length", {0xFE, 0xFF, 0xFF, 0x7F, u'a', 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CArchiveLean loading(c.block);
    // Each case fails while reading the string. The ReadByte after it must return 0 and leave the
    // failure set.
    EXPECT_TRUE(loading.ReadString().IsNull());
    EXPECT_TRUE(loading.IsFailed());
    EXPECT_EQ(loading.ReadByte(), 0);
    EXPECT_TRUE(loading.IsFailed());
  }
}

}  // namespace
