#include "support/tcp_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace quilmo::test {
namespace {

// A single send may write only part of the buffer, so this loops. MSG_NOSIGNAL turns a closed peer
// into a failed return instead of SIGPIPE.
bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

}  // namespace

TcpProxy::TcpProxy(const char* /*host*/, int port) : target_port_(port) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname reads back into port_.
  address.sin_port = 0;
  ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener_, 16);
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { Accept(); });
}

// The acceptor is joined before the pumps are, so pumps_ cannot grow while they are being joined.
TcpProxy::~TcpProxy() {
  stop_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  ::close(listener_);
  acceptor_.join();
  std::lock_guard lock(mutex_);
  for (std::thread& pump : pumps_) pump.join();
}

void TcpProxy::Accept() {
  while (!stop_) {
    pollfd waiting{listener_, POLLIN, 0};
    // The timeout lets stop_ be checked even when no client arrives.
    if (::poll(&waiting, 1, 100) <= 0) continue;
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(static_cast<uint16_t>(target_port_));
    // If the target refuses, the client's socket is closed at once.
    if (::connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
      ::close(client);
      ::close(server);
      continue;
    }
    std::lock_guard lock(mutex_);
    pumps_.emplace_back([this, client, server] { Pump(client, server); });
  }
}

void TcpProxy::Pump(int client, int server) {
  // The server's bytes while an answer is held back, and where its next message starts.
  std::string held;
  bool holding = false;
  bool saw_row = false;
  char buffer[65536];
  while (!stop_) {
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (::poll(fds, 2, 100) <= 0) continue;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0 || !SendAll(server, buffer, static_cast<size_t>(got))) break;
      // Armed while the connection is idle: the server's next byte begins a message.
      if (!holding && drop_armed_) {
        holding = true;
        saw_row = false;
        held.clear();
      }
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t got = ::recv(server, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      if (!holding) {
        if (!SendAll(client, buffer, static_cast<size_t>(got))) break;
        continue;
      }
      held.append(buffer, static_cast<size_t>(got));
      // Whole messages: a type byte and a length that counts itself but not the type.
      size_t at = 0;
      bool cut = false;
      // Five bytes are the smallest complete header. For example, a 'Z' with length 5 takes 6
      // bytes, so at moves by 6.
      while (held.size() - at >= 5) {
        uint32_t length = 0;
        std::memcpy(&length, held.data() + at + 1, 4);
        length = ntohl(length);
        // A message that is only partly received stays in held until more bytes arrive.
        if (held.size() - at < 1 + length) break;
        const char type = held[at];
        at += 1 + length;
        if (type == 'D') saw_row = true;
        if (type == 'Z') {
          if (saw_row) {
            cut = true;
            break;
          }
          // An answer without a row (a statement being prepared): it goes through.
          if (!SendAll(client, held.data(), at)) break;
          held.erase(0, at);
          at = 0;
        }
      }
      // The held answer is never sent. Clearing drop_armed_ means only one answer is lost.
      if (cut) {
        drop_armed_ = false;
        ++dropped_;
        break;
      }
    }
  }
  ::shutdown(client, SHUT_RDWR);
  ::close(client);
  ::close(server);
}

}  // namespace quilmo::test
