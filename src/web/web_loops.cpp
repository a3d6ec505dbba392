/*
 * Carries accepted HTTP(S) sockets on a small pool of event-loop threads. Adopt runs on listener
 * threads: it picks the loop with the lowest Count and queues the socket in that loop's Pending
 * under its Lock. When that queue was empty, it also posts the loop's Take onto the loop's thread,
 * and Take builds and opens one TTCPHttpThrd per queued socket. Each loop ticks its connections
 * every kTickMs and deletes a finished one through a queued call that lowers Count. The destructor
 * quits and joins every thread, which then closes the sockets still pending and reports each as
 * ended.
 */
#include "web/web_loops.h"

#include "base/debug_log.h"
#include "web/web_threads.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <list>
#include <mutex>
#include <unistd.h>

namespace {

constexpr int kTickMs = 100;

struct TPending {
  qintptr Socket;
  std::shared_ptr<const TWebServerSettings> Settings;
  quint16 Port;
  std::shared_ptr<const QSslConfiguration> Ssl;
  QByteArray Peer;
};

} // namespace

struct TWebLoops::TLoop {
  std::unique_ptr<QThread> Thread;
  QObject* Context = nullptr; // lives on Thread while it runs
  std::mutex Lock;
  std::deque<TPending> Pending;
  bool Ended = false;
  std::atomic<int> Count{0};  // pending and open connections
  std::function<void()> Take; // runs on Thread: takes over the pending sockets
};

TWebLoops::TWebLoops(TWebServer& aServer, int aThreads) : fServer(aServer) {
  // At least one loop is always made, so Adopt's fLoops.front() always exists, even for aThreads
  // 0.
  for (int i = 0; i < std::max(1, aThreads); ++i) {
    auto loop = std::make_unique<TLoop>();
    TLoop* l = loop.get();
    TWebServer* server = &fServer;
    std::promise<void> ready;
    std::future<void> started = ready.get_future();
    loop->Thread.reset(QThread::create([l, server, &ready] {
      QObject context;
      std::list<std::unique_ptr<TTCPHttpThrd>> connections;
      auto reap = [&] {
        connections.remove_if([](const std::unique_ptr<TTCPHttpThrd>& c) { return !c; });
      };
      auto take = [&] {
        std::deque<TPending> pending;
        {
          std::lock_guard lock(l->Lock);
          pending.swap(l->Pending);
        }
        for (TPending& p : pending) {
          connections.push_back(std::make_unique<TTCPHttpThrd>(*server, std::move(p.Settings),
                                                               p.Port, std::move(p.Ssl), p.Peer));
          auto it = std::prev(connections.end());
          (*it)->Open(p.Socket, [&context, &connections, it, l] {
            // Deleted later: this runs inside the connection's own signal handler.
            QMetaObject::invokeMethod(
                &context,
                [&connections, it, l] {
                  // The connection is destroyed before its list node is erased. The captured
                  // iterator stays valid because std::list never moves other nodes.
                  it->reset();
                  connections.erase(it);
                  --l->Count;
                },
                Qt::QueuedConnection);
          });
        }
      };
      QTimer tick;
      QObject::connect(&tick, &QTimer::timeout, &context, [&] {
        for (auto& c : connections)
          if (c) c->Tick();
      });
      tick.start(kTickMs);
      QEventLoop events;
      l->Take = take;
      l->Context = &context;
      ready.set_value();
      events.exec();
      // Stopping: drop every connection, close what was never taken over.
      tick.stop();
      for (auto& c : connections)
        if (c) c->Abort();
      // Runs the deletions queued by connections that ended during Abort, so their Count
      // decrements happen before the list is cleared.
      QCoreApplication::sendPostedEvents(&context); // the queued deletions
      connections.clear();
      reap();
      std::lock_guard lock(l->Lock);
      // From here on, Adopt closes new sockets itself instead of queueing them on this ended loop.
      l->Ended = true;
      for (TPending& p : l->Pending) {
        ::close(int(p.Socket));
        server->ConnectionEnded(p.Peer);
      }
      l->Pending.clear();
    }));
    loop->Thread->start();
    // Waiting here guarantees Take and Context are set before any Adopt can post to this loop.
    started.wait();
    fLoops.push_back(std::move(loop));
  }
}

TWebLoops::~TWebLoops() {
  for (auto& loop : fLoops) loop->Thread->quit();
  for (auto& loop : fLoops) loop->Thread->wait();
}

void TWebLoops::Adopt(qintptr aSocket, std::shared_ptr<const TWebServerSettings> aSettings,
                      quint16 aPort, std::shared_ptr<const QSslConfiguration> aSsl,
                      const QByteArray& aPeer) {
  // Ties go to the earliest loop. The counts are read without locks, so concurrent Adopts may pick
  // the same loop.
  TLoop* best = fLoops.front().get();
  for (auto& loop : fLoops)
    if (loop->Count.load() < best->Count.load()) best = loop.get();
  {
    std::lock_guard lock(best->Lock);
    if (best->Ended) {
      ::close(int(aSocket));
      fServer.ConnectionEnded(aPeer);
      return;
    }
    // Only the first socket into an empty queue posts Take. Later ones are picked up by that same
    // call, because Take swaps out the whole queue.
    const bool wake = best->Pending.empty();
    best->Pending.push_back({aSocket, std::move(aSettings), aPort, std::move(aSsl), aPeer});
    ++best->Count;
    // Under the lock: the loop cannot end (and lose its context) meanwhile.
    if (wake)
      QMetaObject::invokeMethod(
          best->Context, [l = best] { l->Take(); }, Qt::QueuedConnection);
  }
}
