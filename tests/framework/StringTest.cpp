// The framework's string: the operations window code leans on, with the device's clamping
// of positions and counts, and its buffer protocol.
#include <gtest/gtest.h>

#include "framework/core/String.h"

namespace {

TEST(CString, NullEmptyAndConversions) {
  // A null pointer gives an empty string whose buffer still holds a terminator.
  const CString null(static_cast<LPCWSTR>(nullptr));
  EXPECT_TRUE(null.IsEmpty());
  EXPECT_EQ(null.GetString()[0], u'\0');
  const CString text(u"Début");
  // é is one UTF-16 unit, so "Début" has length 5.
  EXPECT_EQ(text.GetLength(), 5);
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(text)), u"Début");
  EXPECT_EQ(CString("Début"), text) << "8-bit text is UTF-8";
  EXPECT_EQ(CString(u'-', 3), u"---");
  EXPECT_EQ(text.GetAt(9), 0) << "outside the text";
}

// In "Annuler : Split" the colon is at 8 and "Split" starts at 10. Mid(-2, 3) moves the start to 0
// but keeps the count, giving "Ann"; Mid(14, 10) is cut at the end to "t"; a negative Left count
// gives "".
TEST(CString, SearchAndSlicesClampToTheText) {
  const CString s(u"Annuler : Split");
  EXPECT_EQ(s.Find(u':'), 8);
  EXPECT_EQ(s.Find(u"Split"), 10);
  EXPECT_EQ(s.Find(u'A', 1), -1);
  EXPECT_EQ(s.Find(u'x', 99), -1);
  EXPECT_EQ(s.ReverseFind(u'l'), 12);
  EXPECT_EQ(s.FindOneOf(u":S"), 8);
  EXPECT_EQ(s.Left(7), u"Annuler");
  EXPECT_EQ(s.Left(-3), u"");
  EXPECT_EQ(s.Right(5), u"Split");
  EXPECT_EQ(s.Right(99), s);
  EXPECT_EQ(s.Mid(10), u"Split");
  EXPECT_EQ(s.Mid(-2, 3), u"Ann");
  EXPECT_EQ(s.Mid(14, 10), u"t");
  EXPECT_EQ(s.Mid(40), u"");
}

TEST(CString, EditingInPlace) {
  CString s(u"  a;b;;c  ");
  s.Trim();
  EXPECT_EQ(s, u"a;b;;c");
  // Trim left "a;b;;c"; each of the three semicolons gains a space, then the three spaces go
  // again.
  EXPECT_EQ(s.Replace(u";", u"; "), 3);
  EXPECT_EQ(s, u"a; b; ; c");
  EXPECT_EQ(s.Remove(u' '), 3);
  // Insert returns the new length: "[a;b;;c" has 7 units; Delete(1, 2) removes "a;" and leaves 5.
  EXPECT_EQ(s.Insert(0, u"["), 7);
  EXPECT_EQ(s.Delete(1, 2), 5);
  EXPECT_EQ(s, u"[b;;c");
  EXPECT_EQ(s.Replace(u"", u"x"), 0) << "an empty pattern replaces nothing";
  CString t(u"--x--");
  EXPECT_EQ(t.Trim(u"-"), u"x");
  EXPECT_EQ(CString(u"ÉtÉ").MakeLower(), u"été");
  EXPECT_EQ(CString(u"abc").CompareNoCase(u"ABC"), 0);
  EXPECT_LT(CString(u"abc").Compare(u"abd"), 0);
}

TEST(CString, TokenizeSkipsEmptyTokens) {
  const CString s(u";WT1;;WT2;");
  std::vector<std::u16string> tokens;
  int pos = 0;
  // The condition tests pos after each call: it becomes -1 once no token is left, and the token
  // returned with it is dropped. The empty pieces around and between semicolons never appear.
  for (CString token = s.Tokenize(u";", pos); pos != -1; token = s.Tokenize(u";", pos)) {
    tokens.push_back(token.ToStdString());
  }
  EXPECT_EQ(tokens, (std::vector<std::u16string>{u"WT1", u"WT2"}));
}

TEST(CString, BufferProtocol) {
  CString s(u"abc");
  // Room for 10 units; ReleaseBuffer without a length takes the text up to the first terminator,
  // giving "abcd".
  LPWSTR buffer = s.GetBuffer(10);
  buffer[3] = u'd';
  buffer[4] = u'\0';
  s.ReleaseBuffer();
  EXPECT_EQ(s, u"abcd");
  s.GetBufferSetLength(2);
  s.ReleaseBuffer();
  EXPECT_EQ(s, u"ab");
  s.GetBuffer(4)[0] = u'z';
  // An explicit length wins over the terminator, so only "z" is kept.
  s.ReleaseBuffer(1);
  EXPECT_EQ(s, u"z");
}

TEST(CString, LoadStringFromTheStringTable) {
  CString text(u"old");
  EXPECT_TRUE(text.LoadString(65083));
  EXPECT_EQ(text, u"Annuler");
  // A failed load leaves the string empty, not holding "Annuler".
  EXPECT_FALSE(text.LoadString(4));
  EXPECT_TRUE(text.IsEmpty());
}

// A first U+FEFF or U+FFFE is a character of the text like any other, never a byte-order mark.
TEST(CString, TextsBeginningWithAByteOrderMarkCharacterKeepEveryUnit) {
  // Each text goes through four entries: pointer, std::u16string, pointer with length, and
  // Format's %s; the trace names each case by its size.
  for (const std::u16string text : {u"\uFEFFa", u"\uFFFE\u4100b", u"\uFFFE"}) {
    SCOPED_TRACE(text.size());
    EXPECT_EQ(std::u16string(CString(text.c_str()).GetString()), text);
    EXPECT_EQ(std::u16string(CString(text).GetString()), text);
    EXPECT_EQ(std::u16string(CString(text.c_str(), static_cast<int>(text.size())).GetString()), text);
    CString formatted;
    formatted.Format(u"%s", text.c_str());
    EXPECT_EQ(std::u16string(formatted.GetString()), text);
  }
}

TEST(CString, FormatWithTheDevicesRules) {
  CString text;
  text.Format(u"%s (No. = '%s') %d %.2f", u"<inconnu>", u"WT9", 42, 12.5);
  EXPECT_EQ(text, u"<inconnu> (No. = 'WT9') 42 12.50");
  const CString outside(u"100% %s");  // outside text is an argument, never a format
  text.Format(u"%s", static_cast<LPCWSTR>(outside));
  EXPECT_EQ(text, outside);
  // %S takes 8-bit text here, while %s above takes wide text.
  text.AppendFormat(u"!%S", "x");
  EXPECT_EQ(text, u"100% %s!x");
  const CString wide(u'a', 3000);
  text.Format(u"[%s]", static_cast<LPCWSTR>(wide));
  // 3000 units plus the two brackets.
  EXPECT_EQ(text.GetLength(), 3002) << "longer than the first buffer";
}

}  // namespace
