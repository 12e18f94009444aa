/*
 * Builds a banner from one dictionary of a gateway reply and derives from it what its more-books
 * list asks for. initWithDic fills the fields in one pass whose order matters: the shown name is
 * read before the link, because a title carried by the link replaces it. The module type is not
 * read from the dictionary, so it stays 0 until setFType is called, and bookReleteParams depends
 * on it.
 */
#include "src/store/BSBanner.h"

#include "src/store/BSBooksInfo.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"

namespace {

constexpr char kBannerResourceListKey[] = "advResourceList";
constexpr QChar kBannerTitleMark = u'#';
// Device types of the 750- and 1242-pixel-wide phones.
constexpr qint32 kBannerStandardPhoneType = 2;
constexpr qint32 kBannerLargePhoneType = 3;

} // namespace

// The tablet check comes first, so a tablet gets 3 whatever phone type deviceType() reports.
qint64 BSBanner::advResourceDeviceCode() {
    if (platform::DeviceProfile::current().isPad()) {
        return 3;
    }
    switch (QEBConstants::deviceType()) {
    case kBannerLargePhoneType:
        return 3;
    case kBannerStandardPhoneType:
        return 2;
    default:
        return 1;
    }
}

std::shared_ptr<BSBanner> BSBanner::initWithDic(const QVariantMap& dic) {
    auto banner = std::make_shared<BSBanner>();
    banner->shouldShowName_ = flag(dic, "isShow");
    if (dic.contains(QStringLiteral("moreStatus"))) {
        banner->hasMoreWebOptions_ = flag(dic, "moreStatus");
    }
    banner->fid_ = int64(dic, "fid");
    banner->sid_ = int64(dic, "id");
    banner->relateType_ = int64(dic, "relateType");
    const QVariant header = value(dic, "moduleBookChild");
    if (header.isValid()) {
        banner->booksInfo_ = BSBooksInfo::initWithDic(header.toMap());
    } else if (banner->relateType_ == 1 || banner->relateType_ == 3) {
        banner->booksInfo_ = BSBooksInfo::initWithDic(dic);
    }
    if (banner->shouldShowName_) {
        banner->name_ = text(dic, "showName");
    }
    // A list that is present but has no entry for this device leaves the picture null. The
    // addresses by screen scale are read only when the list itself is absent or null.
    const QVariant resources = value(dic, kBannerResourceListKey);
    if (resources.isValid()) {
        // Only a picture made for this kind of device is shown; none rather than a wrong one.
        const qint64 code = advResourceDeviceCode();
        for (const QVariant& entry : resources.toList()) {
            const QVariantMap resource = entry.toMap();
            if (int64(resource, "type") == code) {
                banner->imgUri_ = text(resource, "addressAll");
                break;
            }
        }
    } else {
        banner->imgUri_ = pictureByScreenScale(dic);
    }
    banner->readRelateLink(text(dic, "relateLink"));
    banner->containsType_ = int64(dic, "rtype");
    return banner;
}

// Splits the link at its last "#": " page#top#Sale " gives the link "page#top" and the name
// "Sale". A link that ends in "#" loses the mark but keeps the name read before. A null link
// leaves both fields as they were.
void BSBanner::readRelateLink(const QString& link) {
    if (link.isNull()) {
        return;
    }
    QString trimmed = link.trimmed();
    const qsizetype mark = trimmed.lastIndexOf(kBannerTitleMark);
    if (mark >= 0) {
        const QString title = trimmed.mid(mark + 1);
        if (!title.isEmpty()) {
            name_ = title;
        }
        trimmed.truncate(mark);
    }
    relateLink_ = trimmed;
}

// Call it after setFType, since a type left at 0 gives "ftype" "2". A banner without a book list
// sends 0 as "fid".
QVariantMap BSBanner::bookReleteParams() const {
    if (containsType_ == kContainsBorrowList) {
        return {{QStringLiteral("platformId"), QStringLiteral("2")}};
    }
    return {
        {QStringLiteral("fid"), booksInfo_ ? booksInfo_->sid() : qint64(0)},
        {QStringLiteral("ftype"),
         fType_ == kCarouselModuleType ? QStringLiteral("1") : QStringLiteral("2")},
        {QStringLiteral("relationType"), relateType_},
    };
}

QString BSBanner::sepecialFunctionID() const {
    if (containsType_ == kContainsSmartCommend) {
        return QString::fromLatin1(kSmartCommendFunction);
    }
    if (containsType_ == kContainsBorrowList) {
        return QString::fromLatin1(kBorrowListFunction);
    }
    return QString();
}
