#pragma once
// Whether the network can be reached now, asked of the platform's reachability monitor at
// each call.

class NetworkUtil {
public:
    // Reachable through Wi-Fi.
    static bool IsEnableWIFI();
    // Reachable at all (mobile data or Wi-Fi).
    static bool IsEnable3G();
    // IsEnable3G, or else IsEnableWIFI.
    static bool IsEnableNetwork();
};
