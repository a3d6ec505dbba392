// Blocking line and block reads on a Qt socket, for the web server's threads.
//
// TSocketReader keeps what arrived beyond the current line or block, so
// requests sent back to back on one connection are read one after another.
// Every wait is cut into short slices so that a cleared running flag ends it
// within about 100 ms, and every read has a deadline that covers the whole
// line or block, so a peer sending one byte at a time cannot hold a thread.
#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QIODevice>

#include <atomic>
#include <optional>

enum class TReadResult { Ok, Closed, TimedOut, TooLong, Stopped };

class TSocketReader {
public:
  static constexpr qsizetype kMaxLine = 32768;

  TSocketReader(QAbstractSocket& aSocket, const std::atomic<bool>& aRunning)
      : fSocket(aSocket), fRunning(aRunning) {}

  // One line without its CR LF (or LF); at most kMaxLine characters.
  TReadResult ReadLine(QByteArray& aLine, QDeadlineTimer aDeadline);
  // Exactly aCount bytes.
  TReadResult ReadBytes(qsizetype aCount, QByteArray& aData, QDeadlineTimer aDeadline);

private:
  TReadResult Fill(QDeadlineTimer aDeadline);
  void Compact();

  QAbstractSocket& fSocket;
  const std::atomic<bool>& fRunning;
  QByteArray fBuffer;
  qsizetype fPos = 0;
};

// Writes everything and waits until the socket has sent it. False on an error,
// a stop or when aDeadline passes first.
bool SendAll(QAbstractSocket& aSocket, const QByteArray& aData, QDeadlineTimer aDeadline,
             const std::atomic<bool>& aRunning);
// Sends the rest of aStream in blocks.
bool SendStream(QAbstractSocket& aSocket, QIODevice& aStream, QDeadlineTimer aDeadline,
                const std::atomic<bool>& aRunning);

// The value of a "Content-Length:" header line (any case): a non-negative
// number, or -1 when the value is none; nothing for any other line.
std::optional<qint64> ContentLengthOf(const QByteArray& aLine);
