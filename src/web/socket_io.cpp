/*
 * Reads lines and byte blocks from a socket through fBuffer, in which the bytes before fPos are
 * already consumed. ReadLine and ReadBytes take bytes from fPos and call Fill, which appends
 * whatever the socket has, waiting in slices of at most 100 ms. Compact reclaims the consumed
 * front. SendAll and SendStream write and wait in the same slices, and ContentLengthOf parses one
 * header line.
 */
#include "web/socket_io.h"

#include <algorithm>

namespace {

constexpr int kSliceMs = 100;

int Slice(const QDeadlineTimer& aDeadline) {
  // The remaining time is clamped to 0..100 ms: 350 ms left gives 100, 40 ms gives 40, and an
  // expired deadline gives 0.
  return int(std::clamp<qint64>(aDeadline.remainingTime(), 0, kSliceMs));
}

} // namespace

void TSocketReader::Compact() {
  if (fPos == 0) return;
  if (fPos >= fBuffer.size()) {
    fBuffer.clear();
  } else if (fPos > 65536) {
    fBuffer.remove(0, fPos);
  } else {
    return;
  }
  fPos = 0;
}

TReadResult TSocketReader::Fill(QDeadlineTimer aDeadline) {
  for (;;) {
    // Data already waiting is taken before the stop, state and deadline checks, so bytes sent just
    // before a close are still read.
    if (fSocket.bytesAvailable() > 0) {
      Compact();
      fBuffer += fSocket.readAll();
      return TReadResult::Ok;
    }
    if (!fRunning.load(std::memory_order_relaxed)) return TReadResult::Stopped;
    if (fSocket.state() != QAbstractSocket::ConnectedState) return TReadResult::Closed;
    if (aDeadline.hasExpired()) return TReadResult::TimedOut;
    // A slice that simply ran out reports a timeout error, and the loop tries again. Any other
    // failure with nothing left to read ends the connection.
    if (!fSocket.waitForReadyRead(Slice(aDeadline))) {
      if (fSocket.error() != QAbstractSocket::SocketTimeoutError && fSocket.bytesAvailable() == 0)
        return TReadResult::Closed;
    }
  }
}

TReadResult TSocketReader::ReadLine(QByteArray& aLine, QDeadlineTimer aDeadline) {
  qsizetype searchFrom = fPos;
  for (;;) {
    const qsizetype eol = fBuffer.indexOf('\n', searchFrom);
    if (eol >= 0) {
      qsizetype end = eol;
      // The CR is dropped only when it lies inside this line.
      if (end > fPos && fBuffer[end - 1] == '\r') --end;
      if (end - fPos > kMaxLine) return TReadResult::TooLong;
      aLine = fBuffer.mid(fPos, end - fPos);
      fPos = eol + 1;
      return TReadResult::Ok;
    }
    // One more than kMaxLine leaves room for a full-length line whose CR has arrived but whose LF
    // has not.
    if (fBuffer.size() - fPos > kMaxLine + 1) return TReadResult::TooLong;
    const qsizetype before = fPos;
    // Only the new bytes are searched next. If Compact drops 70000 consumed bytes from a
    // 70010-byte buffer, searchFrom moves from 70010 to 10.
    searchFrom = fBuffer.size();
    const TReadResult r = Fill(aDeadline);
    if (r != TReadResult::Ok) return r;
    searchFrom -= before - fPos; // Fill may have moved the unread bytes to the front
  }
}

TReadResult TSocketReader::ReadBytes(qsizetype aCount, QByteArray& aData,
                                     QDeadlineTimer aDeadline) {
  // Fills until enough bytes are buffered; anything beyond aCount stays for the next read.
  while (fBuffer.size() - fPos < aCount) {
    const TReadResult r = Fill(aDeadline);
    if (r != TReadResult::Ok) return r;
  }
  aData = fBuffer.mid(fPos, aCount);
  fPos += aCount;
  return TReadResult::Ok;
}

bool SendAll(QAbstractSocket& aSocket, const QByteArray& aData, QDeadlineTimer aDeadline,
             const std::atomic<bool>& aRunning) {
  // write only queues the data, so a short count means it could not even be queued.
  if (!aData.isEmpty() && aSocket.write(aData) != aData.size()) return false;
  // Most answers fit the system's send buffer: write them now, without first
  // waiting for the socket to report that it can take them.
  aSocket.flush();
  while (aSocket.bytesToWrite() > 0) {
    if (aSocket.state() != QAbstractSocket::ConnectedState) return false;
    if (aDeadline.hasExpired() || !aRunning.load(std::memory_order_relaxed)) return false;
    if (!aSocket.waitForBytesWritten(Slice(aDeadline)) &&
        aSocket.error() != QAbstractSocket::SocketTimeoutError)
      return false;
  }
  return true;
}

bool SendStream(QAbstractSocket& aSocket, QIODevice& aStream, QDeadlineTimer aDeadline,
                const std::atomic<bool>& aRunning) {
  constexpr qint64 kBlock = 256 * 1024;
  while (!aStream.atEnd()) {
    const QByteArray block = aStream.read(kBlock);
    // An empty read counts as success only when the stream has then reached its end.
    if (block.isEmpty()) return aStream.atEnd();
    if (!SendAll(aSocket, block, aDeadline, aRunning)) return false;
  }
  return true;
}

std::optional<qint64> ContentLengthOf(const QByteArray& aLine) {
  static constexpr char kName[] = "CONTENT-LENGTH:";
  constexpr qsizetype n = sizeof(kName) - 1;
  // The name is matched without regard to case, with no space allowed before the colon.
  // "content-length: 42" gives 42, "Content-Length: x" and "Content-Length: -5" give -1, and
  // "Host: a" gives nothing.
  if (aLine.size() < n || qstrnicmp(aLine.constData(), kName, n) != 0) return std::nullopt;
  bool ok = false;
  const qint64 value = aLine.mid(n).trimmed().toLongLong(&ok);
  return ok && value >= 0 ? value : -1;
}
