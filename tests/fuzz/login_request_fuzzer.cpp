// Any bytes through the store server's login-protocol reader: as a request body (Base64 of a
// key and cipher text), as a cipher text under a fixed key, and as a plain message read for
// each endpoint. Nothing may read outside the bytes, and what reads must write back the same.

#include "tools/store-server/LoginCipher.h"
#include "tools/store-server/LoginMessage.h"
#include "tools/store-server/LoginReply.h"
#include "tools/store-server/LoginRequest.h"

#include <cstdint>
#include <cstdlib>

using namespace storeserver;

namespace {

void readMessage(const QByteArray& bytes) {
    const auto message = LoginMessage::parse(bytes);
    if (!message) {
        return;
    }
    // Frames that read write back to the same bytes, apart from the length word.
    const auto again = message->serialize();
    if (!again || again->size() != bytes.size() || again->sliced(2) != bytes.sliced(2)) {
        std::abort();
    }
    for (const LoginEndpoint endpoint :
         {LoginEndpoint::Login, LoginEndpoint::LoginReport, LoginEndpoint::OnlineReport}) {
        QString problem;
        const auto request = LoginRequest::parse(*message, endpoint, problem);
        if (request) {
            LoginReply reply;
            reply.addPin(request->pin);
            reply.addError(1, problem, request->account);
            if (!reply.encode(request->header)) {
                std::abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    readMessage(bytes);

    static const QByteArray key = "0123456789abcdef";
    if (const auto plain = LoginCipher::decipher(bytes, key)) {
        readMessage(*plain);
    }

    auto body = QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors);
    if (body && body.decoded.size() >= LoginCipher::kKeyLength &&
        LoginCipher::isKey(body.decoded.first(LoginCipher::kKeyLength))) {
        const QByteArray bodyKey = body.decoded.first(LoginCipher::kKeyLength);
        if (const auto plain =
                LoginCipher::decipher(body.decoded.sliced(LoginCipher::kKeyLength), bodyKey)) {
            readMessage(*plain);
        }
    }
    return 0;
}
