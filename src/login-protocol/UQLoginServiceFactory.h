#pragma once
// Makes the command object of a service type, with the command numbers its header carries.

#include "src/login-protocol/UQLoginClientState.h"
#include "src/login-protocol/UQLoginServiceBase.h"

#include <memory>

class UQLoginServiceFactory {
public:
    // A new, not yet started command; nothing for a type without one.
    static std::shared_ptr<UQLoginServiceBase>
    serviceWithType(qint32 type, std::shared_ptr<UQLoginClientState> tlvInfo);
    // A login report of the command with these numbers.
    static std::shared_ptr<UQLoginServiceBase>
    loginReportServiceWithTLVInfo(std::shared_ptr<UQLoginClientState> tlvInfo, qint16 cmd,
                                  qint16 subCmd);
};
