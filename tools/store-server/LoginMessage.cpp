/*
 * Turns the bytes of a login message into a header and a list of typed fields, and back. Both
 * directions go through the header in the same fixed order, so a change to one must be made in the
 * other.
 */
#include "tools/store-server/LoginMessage.h"

#include "tools/store-server/LoginBytes.h"

namespace storeserver {

std::optional<LoginMessage> LoginMessage::parse(QByteArrayView bytes) {
    if (bytes.size() < LoginHeader::kSize || bytes.size() > kMaxSize) {
        return std::nullopt;
    }
    LoginBytesReader reader(bytes);
    LoginMessage message;
    LoginHeader& header = message.header;
    // The header reads need no test: they add up to 31 bytes, which the size check has already
    // ensured.
    reader.int16(header.len);
    reader.int64(header.uid);
    reader.int32(header.partion);
    reader.int32(header.seq);
    reader.int32(header.clientIP);
    reader.int16(header.mainCmd);
    reader.int16(header.subCmd);
    reader.int16(header.appID);
    reader.int16(header.version);
    reader.uint8(header.status);
    while (!reader.atEnd()) {
        LoginField field;
        qint16 length = 0;
        // One broken field discards the whole message. Two leftover bytes, for example, fill the
        // type but leave no length.
        if (!reader.int16(field.type) || !reader.int16(length) ||
            !reader.bytes(length, field.value)) {
            return std::nullopt;
        }
        message.fields.push_back(std::move(field));
    }
    return message;
}

std::optional<QByteArray> LoginMessage::serialize() const {
    LoginBytesWriter writer;
    // Holds the place of the length word, which is known only at the end; header.len is not used.
    writer.int16(0);
    writer.int64(header.uid);
    writer.int32(header.partion);
    writer.int32(header.seq);
    writer.int32(header.clientIP);
    writer.int16(header.mainCmd);
    writer.int16(header.subCmd);
    writer.int16(header.appID);
    writer.int16(header.version);
    writer.uint8(header.status);
    for (const LoginField& field : fields) {
        writer.int16(field.type);
        if (!writer.counted(field.value)) {
            return std::nullopt;
        }
    }
    if (writer.data().size() > kMaxSize) {
        return std::nullopt;
    }
    // The size limit tested above keeps this cast from overflowing.
    writer.replaceInt16(0, qint16(writer.data().size()));
    return writer.data();
}

} // namespace storeserver
