#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace quilmo::test {

// A TCP proxy on 127.0.0.1 in front of a PostgreSQL server, for tests of a till whose network
// fails at a chosen moment. It reads the server's side of the protocol (type byte, length) so
// it can lose exactly one answer: DropAnswerAfterCommit() makes it hold back what the server
// sends from then on until the end of the next answer that carried a row (its ReadyForQuery,
// which the server sends only once the statement's transaction has committed), throw that away
// and cut the connection, as a network does that fails after the server's commit.
class TcpProxy {
 public:
  TcpProxy(const char* host, int port);
  ~TcpProxy();
  TcpProxy(const TcpProxy&) = delete;
  TcpProxy& operator=(const TcpProxy&) = delete;

  int port() const { return port_; }
  void DropAnswerAfterCommit() { drop_armed_ = true; }
  // How many answers were thrown away so far.
  int dropped() const { return dropped_; }

 private:
  void Accept();
  void Pump(int client, int server);

  int listener_ = -1;
  int port_ = 0;
  int target_port_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> drop_armed_{false};
  std::atomic<int> dropped_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> pumps_;
};

}  // namespace quilmo::test
