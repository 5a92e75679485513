#include "support/DamagedPages.h"

#include <fstream>
#include <iterator>

#include "support/TempDataFolder.h"
#include "wince/ObjectStore.h"

namespace qel::test {

void LetGoOfStore() {
  // The store of another folder takes the place of this folder's one in the process.
  TempDataFolder elsewhere;
  CloseHandle(CeFindFirstDatabaseEx(nullptr, 0));
}

int DamagePagesHolding(const std::filesystem::path& file, const std::u16string& text) {
  LetGoOfStore();
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  if (bytes.size() < 100) {
    return 0;
  }
  // The page size stands big-endian at offset 16 of the file's header.
  const size_t pageSize = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
  const std::string needle(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
  int pages = 0;
  size_t lastPage = 0;
  for (size_t at = bytes.find(needle); at != std::string::npos; at = bytes.find(needle, at + 1)) {
    const size_t page = at / pageSize;
    // The first page holds the file's own header.
    if (page == 0 || page == lastPage) {
      continue;
    }
    out.seekp(static_cast<std::streamoff>(page * pageSize));
    out << std::string(8, '\xFF');
    lastPage = page;
    ++pages;
  }
  return pages;
}

}  // namespace qel::test
