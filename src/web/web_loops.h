// The few event-loop threads that carry the HTTP and HTTPS connections.
//
// A listener hands each accepted socket to the loop with the fewest
// connections; the loop makes a TTCPHttpThrd for it and drives it until it
// ends. Every loop checks the deadlines of its connections about every
// 100 ms. Destroying the pool drops every connection and ends the threads;
// sockets still waiting to be taken over are closed too, so each accepted
// socket ends exactly once (TWebServer::ConnectionEnded).
#pragma once

#include <QByteArray>
#include <QSslConfiguration>

#include <memory>
#include <vector>

class TWebServer;
struct TWebServerSettings;

class TWebLoops {
public:
  TWebLoops(TWebServer& aServer, int aThreads);
  ~TWebLoops();
  TWebLoops(const TWebLoops&) = delete;
  TWebLoops& operator=(const TWebLoops&) = delete;

  // Takes over an accepted socket that the server already counts.
  void Adopt(qintptr aSocket, std::shared_ptr<const TWebServerSettings> aSettings, quint16 aPort,
             std::shared_ptr<const QSslConfiguration> aSsl, const QByteArray& aPeer);

  struct TLoop;

private:
  TWebServer& fServer;
  std::vector<std::unique_ptr<TLoop>> fLoops;
};
