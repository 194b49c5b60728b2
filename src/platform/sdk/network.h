// Whether the device reports any network as reachable (a configured interface other than
// loopback that is up). Answers at once; no traffic is sent.
#pragma once

namespace zen {

bool IsNetworkReachable();

}  // namespace zen

namespace zen {

/// Whether a TCP connection to `host`:`port` opens within `timeoutMs` (closed at once, nothing is
/// sent). Blocks the caller for at most the timeout.
bool CanConnect(const char* host, int port, int timeoutMs);

}  // namespace zen
