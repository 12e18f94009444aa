/*
 * Reads a review from a reply's dictionary and converts its HTML body to plain text when first
 * asked, keeping the result until the body is replaced.
 */
#include "src/store/BookCommentInfo.h"

#include "src/util/DateUtil.h"
#include "src/util/HTMLPlainText.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace {

QVariant value(const QVariantMap& dict, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(dict, QString::fromLatin1(key));
}

} // namespace

std::shared_ptr<BookCommentInfo> BookCommentInfo::initWithDict(const QVariantMap& dict) {
    auto info = std::make_shared<BookCommentInfo>();
    info->commentId_ = value(dict, "id").toString();
    info->contents_ = value(dict, "contents").toString();
    info->userPin_ = value(dict, "pin").toString();
    info->userHead_ = value(dict, "userHead").toString();
    const QString created = value(dict, "creationTime").toString();
    if (!created.isEmpty()) {
        // Turns "2014-05-01T10:20:30" into "2014-05-01 10:20:30" before parsing. With no text the
        // date stays invalid, which the frame model measures as an empty string.
        info->creationTime_ = DateUtil::dateFromString(QString(created).replace(u'T', u' '));
    }
    info->referenceId_ = value(dict, "referenceId").toString();
    info->score_ = value(dict, "score").toFloat();
    info->nickName_ = value(dict, "nickname").toString();
    info->userClient_ = value(dict, "userClient").toLongLong();
    return info;
}

const QString& BookCommentInfo::plainContent() const {
    // Fills a mutable cache from a const method, so calls from several threads would need a lock.
    // The returned reference holds until setContents resets the cache.
    if (!plainContent_) {
        plainContent_ = HTMLPlainText::plainTextFromHTML(contents_);
    }
    return *plainContent_;
}

void BookCommentInfo::setContents(const QString& contents) {
    contents_ = contents;
    plainContent_.reset();
}
