// Turns the string table text file into a C++ source holding the table (see wince/StringTable.h).
// Usage: QelStringTableGenerator <strings.txt> <output.cpp>
//
// The input is UTF-8, one string a line: an id, blanks, then the text between double quotes, in
// which \n, \t, \" and \\ stand for a line feed, a tab, a double quote and a backslash. Lines
// that start with '#' and blank lines are ignored. Any other line, an id out of 0..65535, an id
// given twice or an empty text stops the build with the file name and line number.

#include <QFile>
#include <QStringDecoder>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "wince/WideQString.h"

namespace {

struct Failure {
  std::string message;
};

std::u16string Unescape(const QString& quoted) {
  std::u16string text;
  for (qsizetype i = 0; i < quoted.size(); ++i) {
    const char16_t c = quoted[i].unicode();
    if (c != u'\\') {
      text += c;
      continue;
    }
    if (++i == quoted.size()) throw Failure{"a backslash ends the text"};
    switch (quoted[i].unicode()) {
      case u'n': text += u'\n'; break;
      case u't': text += u'\t'; break;
      case u'"': text += u'"'; break;
      case u'\\': text += u'\\'; break;
      default: throw Failure{"unknown escape \\" + QString(quoted[i]).toStdString()};
    }
  }
  return text;
}

// The closing quote of the text that opens at `open`, skipping escaped characters.
qsizetype ClosingQuote(const QString& line, qsizetype open) {
  for (qsizetype i = open + 1; i < line.size(); ++i) {
    if (line[i] == u'\\') {
      ++i;
    } else if (line[i] == u'"') {
      return i;
    }
  }
  throw Failure{"the text has no closing double quote"};
}

struct Entry {
  unsigned id;
  std::u16string text;
};

std::optional<Entry> ParseLine(const QString& rawLine) {
  const QString line = rawLine.trimmed();
  if (line.isEmpty() || line.startsWith(u'#')) return std::nullopt;
  const qsizetype open = line.indexOf(u'"');
  if (open < 0) throw Failure{"expected an id and a text in double quotes"};
  bool isNumber = false;
  const unsigned id = line.left(open).trimmed().toUInt(&isNumber, 10);
  if (!isNumber || id > 65535) throw Failure{"the id must be a number from 0 to 65535"};
  const qsizetype close = ClosingQuote(line, open);
  if (close != line.size() - 1) throw Failure{"text after the closing double quote"};
  std::u16string text = Unescape(line.mid(open + 1, close - open - 1));
  if (text.empty()) throw Failure{"an empty text would load as a missing string"};
  return Entry{id, std::move(text)};
}

std::map<unsigned, std::u16string> ReadTable(const char* path) {
  QFile file(QString::fromLocal8Bit(path));
  if (!file.open(QIODevice::ReadOnly)) throw Failure{std::string("cannot read ") + path};
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString content = utf8.decode(file.readAll());
  if (utf8.hasError()) throw Failure{std::string(path) + ": not valid UTF-8"};
  std::map<unsigned, std::u16string> table;
  const QStringList lines = content.split(u'\n');
  for (qsizetype number = 0; number < lines.size(); ++number) {
    try {
      std::optional<Entry> entry = ParseLine(lines[number]);
      if (!entry) continue;
      if (!table.emplace(entry->id, std::move(entry->text)).second) {
        throw Failure{"id " + std::to_string(entry->id) + " is given twice"};
      }
    } catch (const Failure& failure) {
      throw Failure{std::string(path) + ":" + std::to_string(number + 1) + ": " + failure.message};
    }
  }
  return table;
}

// The text for a // comment: escaped and quoted, so that no line ends in a backslash.
std::string CommentOf(const std::u16string& text) {
  QString shown = qel::WideToQString(text);
  shown.replace(QLatin1String("\\"), QLatin1String("\\\\"))
      .replace(QLatin1String("\n"), QLatin1String("\\n"))
      .replace(QLatin1String("\r"), QLatin1String("\\r"))
      .replace(QLatin1String("\t"), QLatin1String("\\t"));
  return "\"" + shown.toStdString() + "\"";
}

std::string GenerateSource(const std::map<unsigned, std::u16string>& table, const char* inputPath) {
  std::ostringstream out;
  out << "// Generated from " << inputPath << " by QelStringTableGenerator: edit that file.\n"
      << "#include \"wince/StringTable.h\"\n\n"
      << "namespace qel {\nnamespace {\n\n";
  for (const auto& [id, text] : table) {
    out << "// " << id << " " << CommentOf(text) << "\nconstexpr WCHAR kText" << id << "[] = {";
    for (char16_t c : text) out << "0x" << std::hex << static_cast<unsigned>(c) << std::dec << ", ";
    out << "0};\n";
  }
  out << "\nconstexpr StringTableEntry kTable[] = {\n";
  for (const auto& [id, text] : table) {
    out << "    {" << id << ", kText" << id << ", " << text.size() << "},\n";
  }
  out << "};\n\n}  // namespace\n\n"
      << "std::span<const StringTableEntry> StringTable() { return kTable; }\n\n"
      << "}  // namespace qel\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <strings.txt> <output.cpp>\n", argv[0]);
    return 2;
  }
  try {
    const std::string source = GenerateSource(ReadTable(argv[1]), argv[1]);
    std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
    output << source;
    output.close();
    if (!output) throw Failure{std::string("cannot write ") + argv[2]};
  } catch (const Failure& failure) {
    std::fprintf(stderr, "%s\n", failure.message.c_str());
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
