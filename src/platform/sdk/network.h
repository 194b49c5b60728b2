// Whether the device reports any network as reachable (a configured interface other than
// loopback that is up). Answers at once; no traffic is sent.
#pragma once

namespace zen {

bool IsNetworkReachable();

}  // namespace zen
