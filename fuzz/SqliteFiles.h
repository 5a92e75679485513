#pragma once
// The SQLite files of a device (store and registry) as bytes: a snapshot of one the program
// wrote, put in place for an input, and damaged one byte at a time.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qel::fuzz {

inline std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The file with every page of its write-ahead log in it.
inline std::string CheckpointedBytes(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return FileBytes(file);
}

// The byte at the offset (taken modulo the size) xor `change`.
inline void ChangeFileByte(const std::filesystem::path& file, uint32_t offset, uint8_t change) {
  std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
  stream.seekg(0, std::ios::end);
  const auto size = static_cast<uint32_t>(stream.tellg());
  if (size == 0) {
    return;
  }
  char byte = 0;
  stream.seekg(offset % size);
  stream.get(byte);
  stream.seekp(offset % size);
  stream.put(static_cast<char>(byte ^ change));
}

}  // namespace qel::fuzz
