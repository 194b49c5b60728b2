/*
 * Offers two independent checks: one reads the interface list without any traffic, the other
 * resolves a host and tries its addresses in turn until one connects.
 */
#include "platform/sdk/network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace zen {

bool IsNetworkReachable() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
    // An interface can be listed without an address, so the pointer is tested before its family is
    // read.
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
    int family = a->ifa_addr->sa_family;
    // IFF_UP means enabled, IFF_RUNNING that it is operational; an enabled port with its cable
    // unplugged normally lacks the second.
    found =
        (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && (family == AF_INET || family == AF_INET6);
  }
  freeifaddrs(list);
  return found;
}

}  // namespace zen

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <string>

namespace zen {

bool CanConnect(const char* host, int port, int timeoutMs) {
  if (!host || port <= 0 || port > 65535) return false;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(host, std::to_string(port).c_str(), &hints, &res) != 0) return false;
  bool ok = false;
  for (addrinfo* a = res; a && !ok; a = a->ai_next) {
    // Non-blocking, so connect returns at once and poll can limit the wait; close-on-exec keeps
    // the descriptor out of programs started meanwhile.
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      ok = true;
    } else {
      pollfd p{fd, POLLOUT, 0};
      int err = 0;
      socklen_t len = sizeof err;
      ok = poll(&p, 1, timeoutMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    }
    close(fd);
  }
  freeaddrinfo(res);
  return ok;
}

}  // namespace zen
