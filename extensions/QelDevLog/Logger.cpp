/*
 * Turns each record into one timestamped UTF-8 line and hands it to the LogFile while holding the
 * one mutex. Write and WriteEnterLeave first check that a file exists and that writing is on, let
 * RereadSettingsWhenChanged refresh the settings, filter by level and then build the line through
 * AppendLine. Init sets the module, file, settings and counter that these calls read.
 */
#include "extensions/QelDevLog/Logger.h"

#include <QString>
#include <cstdio>
#include <vector>

#include "wince/DevicePath.h"
#include "wince/Time.h"
#include "wince/WideFormat.h"
#include "wince/WideQString.h"

namespace qel::devlog {

namespace {

constexpr size_t kFirstBufferSize = 512;
constexpr size_t kLargestBufferSize = 64 * 1024;

// The formatted text; a text longer than the largest buffer is cut there.
std::u16string Format(LPCWSTR format, va_list args) {
  std::vector<WCHAR> buffer;
  // Each failed attempt takes four times the space: 512, 2048, 8192, 32768 and then 131072, which
  // is the last size tried whatever the result.
  for (size_t size = kFirstBufferSize;; size *= 4) {
    buffer.assign(size, u'\0');
    va_list attempt;
    // args is copied for each attempt because formatting uses up the list it is given.
    va_copy(attempt, args);
    const int length = _vsnwprintf(buffer.data(), buffer.size(), format, attempt);
    va_end(attempt);
    if (length >= 0 || size >= kLargestBufferSize) {
      return std::u16string(buffer.data());
    }
  }
}

std::string OnOneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') {
      c = ' ';
    }
  }
  return text;
}

std::string ToUtf8(std::u16string_view text) {
  return qel::WideToQString(text)
      .toUtf8()
      .toStdString();
}

std::string LocalTimeStamp() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char stamp[64];
  std::snprintf(stamp, sizeof(stamp), "%04u-%02u-%02u %02u:%02u:%02u.%03u", now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  return stamp;
}

}  // namespace

Logger& Logger::Instance() {
  static Logger logger;
  return logger;
}

void Logger::Init(LPCWSTR module, LPCWSTR logFilePath) {
  std::lock_guard lock(mutex_);
  // A repeated Init closes the old file first. When the converted path is empty, no file is kept,
  // so every record is dropped.
  module_ = WideView(module);
  file_.reset();
  const std::filesystem::path path = ToLinuxPath(WideView(logFilePath));
  if (!path.empty()) {
    file_.emplace(path);
  }
  changeCounter_ = LogSettings::ReadChangeCounter();
  settings_ = LogSettings::Read(module_);
  lastChangeCheck_ = std::chrono::steady_clock::now();
}

void Logger::Exit() {
  std::lock_guard lock(mutex_);
  file_.reset();
}

void Logger::SetWriteToFile(bool writeToFile) {
  std::lock_guard lock(mutex_);
  writeToFile_ = writeToFile;
}

bool Logger::WriteToFile() {
  std::lock_guard lock(mutex_);
  return writeToFile_;
}

void Logger::RereadSettingsWhenChanged() {
  const auto now = std::chrono::steady_clock::now();
  // lastChangeCheck_ is set by Init, so the first counter check comes a second after it.
  if (now - lastChangeCheck_ < kChangeCheckInterval) {
    return;
  }
  lastChangeCheck_ = now;
  const DWORD counter = LogSettings::ReadChangeCounter();
  if (counter != changeCounter_) {
    changeCounter_ = counter;
    settings_ = LogSettings::Read(module_);
  }
}

void Logger::AppendLine(std::string_view tag, std::string_view text) {
  std::string line = LocalTimeStamp();
  line.append(" [").append(tag).append("] ").append(text).push_back('\n');
  // Callers hold the mutex and have checked file_. The result of Append is ignored, so a failed
  // record is lost and the file is tried again with the next record.
  file_->Append(line, settings_.MaxFileSize());
}

void Logger::Write(DWORD level, LPCWSTR format, va_list args) {
  std::lock_guard lock(mutex_);
  if (!file_ || !writeToFile_ || !format) {
    return;
  }
  RereadSettingsWhenChanged();
  if (!settings_.Writes(level)) {
    return;
  }
  AppendLine(std::to_string(level), OnOneLine(ToUtf8(Format(format, args))));
}

void Logger::WriteEnterLeave(std::string_view tag, const char* method) {
  std::lock_guard lock(mutex_);
  if (!file_ || !writeToFile_) {
    return;
  }
  RereadSettingsWhenChanged();
  if (!settings_.WritesEnterLeave()) {
    return;
  }
  AppendLine(tag, OnOneLine(method ? method : "NULL"));
}

void Logger::WriteEnter(const char* method) { WriteEnterLeave("enter", method); }

void Logger::WriteLeave(const char* method) { WriteEnterLeave("leave", method); }

}  // namespace qel::devlog
