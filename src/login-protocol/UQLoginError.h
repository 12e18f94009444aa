#pragma once
// The error objects of the login protocol, in the domain "UQLogin_applogin".

#include "src/net/NetError.h"

class UQLoginError {
public:
    static constexpr char kDomain[] = "UQLogin_applogin";
    static constexpr int kNoRequest = -100;
    static constexpr int kTransport = -101;
    static constexpr int kBadReply = -102;
    static constexpr int kBusy = -103;

    // No HTTP request could be made for the endpoint.
    static NetError noRequest();
    // The exchange ended with a transport error.
    static NetError transport();
    // An empty, undecodable or mismatched reply.
    static NetError badReply();
    // Another request is still running.
    static NetError busy();
};
