#pragma once
// What one process asks of a window published by another (qel::PublishedWindow): a fixed
// record of 28 bytes, big-endian, answered by one byte (kAccepted or kRefused).

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include <optional>

#include "framework/core/WinUser.h"

namespace qel {

struct WindowRequest {
  enum Kind : quint32 {
    kPostMessage = 1,    // post `message` to the window
    kSetForeground = 2,  // bring the window to the front
  };

  static constexpr quint32 kMagic = 0x514C5731;  // "QLW1"
  static constexpr qsizetype kSize = 28;
  static constexpr char kAccepted = 1;
  static constexpr char kRefused = 0;

  quint32 kind = kPostMessage;
  quint32 message = 0;
  quint64 wParam = 0;
  qint64 lParam = 0;

  QByteArray Encode() const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kMagic << kind << message << wParam << lParam;
    return bytes;
  }

  // Nothing for a record of another size or without the magic number.
  static std::optional<WindowRequest> Decode(const QByteArray& bytes) {
    if (bytes.size() != kSize) {
      return std::nullopt;
    }
    QDataStream in(bytes);
    quint32 magic = 0;
    WindowRequest request;
    in >> magic >> request.kind >> request.message >> request.wParam >> request.lParam;
    if (magic != kMagic || in.status() != QDataStream::Ok) {
      return std::nullopt;
    }
    return request;
  }
};

}  // namespace qel
