/*
 * Maps a numeric service type to a freshly made command object and fixes the command pair that
 * UQLoginServiceBase writes into the message header. The type is passed on as well, since the base
 * class uses it to choose between plain Base64 and the request cipher. Login reports have an entry
 * point of their own, because they carry the numbers of the command they report on instead of a
 * fixed pair. Objects come back unstarted, and the caller starts them with serviceWithService().
 */
#include "src/login-protocol/UQLoginServiceFactory.h"

#include "src/login-protocol/UQLoginService0x0x1.h"
#include "src/login-protocol/UQLoginService0x0x2.h"
#include "src/login-protocol/UQLoginService0x2x4.h"
#include "src/login-protocol/UQLoginService0x2x5.h"
#include "src/login-protocol/UQLoginService0x2x6.h"
#include "src/login-protocol/UQLoginService0x2x7.h"
#include "src/login-protocol/UQLoginService0x2x8.h"
#include "src/login-protocol/UQLoginService0x2x9.h"
#include "src/login-protocol/UQLoginService0x2xc.h"
#include "src/login-protocol/UQLoginService0x3x2.h"
#include "src/login-protocol/UQLoginService0x3x3.h"
#include "src/login-protocol/UQLoginService0x4x1.h"
#include "src/login-protocol/UQLoginService0x4x2.h"
#include "src/login-protocol/UQLoginService0x4x3.h"
#include "src/login-protocol/UQLoginService0x4x4.h"
#include "src/login-protocol/UQLoginService0x4x5.h"
#include "src/login-protocol/UQLoginService0x4x6.h"
#include "src/login-protocol/UQLoginService0x4x7.h"
#include "src/login-protocol/UQLoginService0x4x8.h"
#include "src/login-protocol/UQLoginService0x4x9.h"
#include "src/login-protocol/UQLoginService0x5x1.h"
#include "src/login-protocol/UQLoginService0x5x4.h"
#include "src/login-protocol/UQLoginService0x5x7.h"
#include "src/login-protocol/UQLoginService0x5x8.h"
#include "src/login-protocol/UQLoginService0x5x9.h"
#include "src/login-protocol/UQLoginService0x7x3.h"
#include "src/login-protocol/UQLoginService0x7x4.h"
#include "src/login-protocol/UQLoginService0x7x6.h"

namespace {

// Each command class needs a constructor with these four parameters. Creating through make_shared
// also meets the base class's need to be owned by a shared_ptr before it sends.
template <class Command>
std::shared_ptr<UQLoginServiceBase> make(std::shared_ptr<UQLoginClientState> tlvInfo, qint16 cmd,
                                         qint16 subCmd, qint32 type) {
    return std::make_shared<Command>(std::move(tlvInfo), cmd, subCmd, type);
}

} // namespace

std::shared_ptr<UQLoginServiceBase>
UQLoginServiceFactory::serviceWithType(qint32 type, std::shared_ptr<UQLoginClientState> tlvInfo) {
    // The type alone picks the class, since command pairs repeat: 36, 37 and 38 all send 2/6, and
    // 39 and 40 both send 2/7. Nor can a type be worked out from its pair in general: 65 is 0x41
    // and sends 4/1, but 96 is 0x60 and sends 7/3.
    switch (type) {
    // Equal to kOnlineReportType, so this command travels as plain Base64. The login report type,
    // 1, has no case here and gives null.
    case 2:
        return make<UQLoginService0x0x2>(std::move(tlvInfo), 0, 2, type);
    case 36:
        return make<UQLoginService0x2x4>(std::move(tlvInfo), 2, 6, type);
    case 37:
        return make<UQLoginService0x2x5>(std::move(tlvInfo), 2, 6, type);
    case 38:
        return make<UQLoginService0x2x6>(std::move(tlvInfo), 2, 6, type);
    case 39:
        return make<UQLoginService0x2x7>(std::move(tlvInfo), 2, 7, type);
    case 40:
        return make<UQLoginService0x2x8>(std::move(tlvInfo), 2, 7, type);
    case 41:
        return make<UQLoginService0x2x9>(std::move(tlvInfo), 2, 9, type);
    case 50:
        return make<UQLoginService0x3x2>(std::move(tlvInfo), 3, 2, type);
    case 51:
        return make<UQLoginService0x3x3>(std::move(tlvInfo), 3, 3, type);
    case 65:
        return make<UQLoginService0x4x1>(std::move(tlvInfo), 4, 1, type);
    case 66:
        return make<UQLoginService0x4x2>(std::move(tlvInfo), 4, 2, type);
    case 67:
        return make<UQLoginService0x4x3>(std::move(tlvInfo), 4, 3, type);
    case 68:
        return make<UQLoginService0x4x4>(std::move(tlvInfo), 4, 4, type);
    case 69:
        return make<UQLoginService0x4x5>(std::move(tlvInfo), 4, 5, type);
    case 70:
        return make<UQLoginService0x4x6>(std::move(tlvInfo), 4, 6, type);
    case 71:
        return make<UQLoginService0x4x7>(std::move(tlvInfo), 4, 7, type);
    case 72:
        return make<UQLoginService0x4x8>(std::move(tlvInfo), 4, 8, type);
    case 73:
        return make<UQLoginService0x4x9>(std::move(tlvInfo), 4, 9, type);
    case 81:
        return make<UQLoginService0x5x1>(std::move(tlvInfo), 5, 1, type);
    case 84:
        return make<UQLoginService0x5x4>(std::move(tlvInfo), 5, 4, type);
    case 87:
        return make<UQLoginService0x5x7>(std::move(tlvInfo), 5, 7, type);
    case 88:
        return make<UQLoginService0x5x8>(std::move(tlvInfo), 5, 8, type);
    case 89:
        return make<UQLoginService0x5x9>(std::move(tlvInfo), 5, 9, type);
    case 96:
        return make<UQLoginService0x7x3>(std::move(tlvInfo), 7, 3, type);
    case 97:
        return make<UQLoginService0x7x4>(std::move(tlvInfo), 7, 4, type);
    // Sits among the 7/x types but sends a 2/x pair, with 12 being the 0xc of the class name.
    case 98:
        return make<UQLoginService0x2xc>(std::move(tlvInfo), 2, 12, type);
    case 99:
        return make<UQLoginService0x7x6>(std::move(tlvInfo), 7, 6, type);
    // Callers have to check for null before starting the command, as an unlisted type is not
    // reported in another way.
    default:
        return nullptr;
    }
}

// The pair is that of the reported command: a report on 4/6 is built with 4 and 6. The fixed type
// makes isReport() true, so no key is drawn for it.
std::shared_ptr<UQLoginServiceBase>
UQLoginServiceFactory::loginReportServiceWithTLVInfo(std::shared_ptr<UQLoginClientState> tlvInfo,
                                                     qint16 cmd, qint16 subCmd) {
    return make<UQLoginService0x0x1>(std::move(tlvInfo), cmd, subCmd,
                                     UQLoginServiceBase::kLoginReportType);
}
