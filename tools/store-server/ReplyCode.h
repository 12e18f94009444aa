#pragma once
// The reply codes the gateway and the community server answer, with the message each carries.

#include <QtCore/QString>

namespace storeserver {

namespace replycode {
inline constexpr char kSuccess[] = "0";
inline constexpr char kServerError[] = "-1";
inline constexpr char kParameterError[] = "1";
inline constexpr char kUnknown[] = "2";
inline constexpr char kNeedLogin[] = "3";
inline constexpr char kIllegalLogin[] = "4";
inline constexpr char kEncryptionBroken[] = "8";
inline constexpr char kEnvelopeKeyError[] = "10";
} // namespace replycode

// The message of a code of the table above; the empty text for success and other codes.
QString messageForCode(const QString& code);

} // namespace storeserver
