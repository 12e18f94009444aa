/*
 * Builds the pieces of a share by filling nickname and title into templates held by
 * BorrowAndTryReadProcessVC. wxMessage joins them: it shortens the share text for the description
 * and takes its link from shareLink. Values are escaped for the link alone, so callers pass them
 * raw.
 */
#include "src/subscription/BorrowShare.h"

#include "src/share/StoreMobileSite.h"
#include "src/subscription/BorrowAndTryReadProcessVC.h"
#include "src/ui/Resizable.h"

#include "platform/views/Image.h"

#include <QtCore/QUrl>

namespace {

constexpr double kBorrowShareThumbQuality = 0.9;

QString borrowShareText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Percent-encoding yields plain ASCII, so Latin-1 loses nothing. An "&" becomes "%26" and can't
// start another query parameter.
QString borrowShareEscaped(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString BorrowShare::shareLink(const QString& nickName, const QString& bookTitle) {
    // Both values go into one arg call: in chained calls, the "%2F" of an escaped "/" in the
    // nickname would be taken for the marker %2.
    return StoreMobileSite::home() +
           borrowShareText(BorrowAndTryReadProcessVC::kSharePathFormat)
               .arg(borrowShareEscaped(nickName), borrowShareEscaped(bookTitle));
}

QString BorrowShare::shareText(const QString& nickName, const QString& bookTitle) {
    return borrowShareText(BorrowAndTryReadProcessVC::kShareTextFormat).arg(nickName, bookTitle);
}

QString BorrowShare::wxDescription(const QString& text) {
    // With the limit at 200, a text of 200 stays whole and one of 201 becomes 200 plus the
    // ellipsis.
    if (text.size() <= BorrowAndTryReadProcessVC::kMaxWXDescriptionLength) {
        return text;
    }
    return text.left(BorrowAndTryReadProcessVC::kMaxWXDescriptionLength) +
           borrowShareText(BorrowAndTryReadProcessVC::kEllipsis);
}

BorrowShare::WXWebPageMessage BorrowShare::wxMessage(const QString& nickName,
                                                     const QString& bookTitle, qint32 scene) {
    WXWebPageMessage message;
    message.title = borrowShareText(BorrowAndTryReadProcessVC::kWXTitleFormat).arg(nickName);
    message.thumbData = Resizable::wxThumbDataWithCompressionQuality(
        platform::Image::named(QString::fromLatin1(BorrowAndTryReadProcessVC::kShareImage)),
        kBorrowShareThumbQuality);
    const QString description = wxDescription(shareText(nickName, bookTitle));
    if (!description.isEmpty()) {
        message.description = description;
    }
    message.webpageUrl = shareLink(nickName, bookTitle);
    message.bText = false;
    message.scene = scene;
    return message;
}
