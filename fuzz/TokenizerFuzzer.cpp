// The tokenizer on any text with any sequence of its operations: every operation ends (a loop
// shows as a timeout) and none reads outside the text.
//
// Input: the text from the front, up to a backslash and another character (see FuzzText.h);
// then, from the back, whether it is raw UTF-16, and the operations and their arguments.

#include <cstdint>

#include "FuzzText.h"
#include "QelCommon/StringTokenizerLean.h"

namespace {

constexpr int kMaxOperations = 64;

void RunOperation(CStringTokenizerLean& tokenizer, FuzzedDataProvider& input, bool rawUnits) {
  using qel::fuzz::ConsumeCharacter;
  using qel::fuzz::ConsumeWideText;
  CStringLean out;
  CStringArrayLean tokens;
  const bool skip = input.ConsumeBool();
  switch (input.ConsumeIntegralInRange(0, 17)) {
    case 0: tokenizer.SetCommentChar(ConsumeCharacter(input)); break;
    case 1: tokenizer.SetCountLines(input.ConsumeBool()); break;
    case 2: tokenizer.SkipWhitespace(); break;
    case 3: tokenizer.ReadIdentifier(out, skip); break;
    case 4: tokenizer.Expect(ConsumeWideText(input, 16, rawUnits).c_str(), skip); break;
    case 5: tokenizer.ReadDigits(out, input.ConsumeIntegralInRange(-2, 2000), skip); break;
    case 6: tokenizer.SkipPast(ConsumeCharacter(input)); break;
    case 7: tokenizer.SkipTo(ConsumeWideText(input, 16, rawUnits).c_str(), skip); break;
    case 8: tokenizer.ReadQuoted(out, skip); break;
    case 9: tokenizer.ReadQuotedBody(out); break;
    case 10: tokenizer.Peek(skip); break;
    case 11: tokenizer.GetChar(skip); break;
    case 12: tokenizer.ReadUntil(out, ConsumeCharacter(input)); break;
    case 13: tokenizer.ReadUntilAny(out, ConsumeWideText(input, 8, rawUnits).c_str(), skip); break;
    case 14: tokenizer.SkipAny(ConsumeWideText(input, 8, rawUnits).c_str(), skip); break;
    case 15: tokenizer.Split(tokens, ConsumeWideText(input, 8, rawUnits).c_str(), skip, input.ConsumeBool()); break;
    case 16: tokenizer.SetText(input.ConsumeBool() ? nullptr : ConsumeWideText(input, 256, rawUnits).c_str()); break;
    default:
      tokenizer.GetLastIdentifier(out);
      tokenizer.GetLine();
      tokenizer.GetLastError();
      tokenizer.HasMore();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string bytes = input.ConsumeRandomLengthString(4096);
  const bool rawUnits = input.ConsumeBool();
  const std::u16string text = qel::fuzz::WideText(bytes, rawUnits);
  CStringTokenizerLean tokenizer(text.c_str());
  for (int i = 0; i < kMaxOperations && input.remaining_bytes() > 0; ++i) {
    RunOperation(tokenizer, input, rawUnits);
  }
  return 0;
}
