/*
 * Turns the server's dictionary into a statistics record through a shared mapper. The book and the
 * reader stay as dictionaries inside the record, and the accessors convert single values from them
 * on each call, so a dictionary replaced by a setter takes effect at once.
 */
#include "src/enterprise/store/ToB_LReadStatistic.h"

#include "platform/components/ModelMapper.h"

namespace {

// A missing key yields an invalid variant, and a value that has no text form ends as an empty
// string, so callers need no check of their own.
QString textOf(const QVariantMap& dictionary, const char* key) {
    return platform::ModelValue::toText(dictionary.value(QLatin1String(key))).value_or(QString());
}

} // namespace

// The mapping is built on the first call and reused afterwards.
const platform::ModelMapper<ToB_LReadStatistic>& ToB_LReadStatistic::mapper() {
    static const auto made = [] {
        platform::ModelMapper<ToB_LReadStatistic> mapping;
        mapping.map(QStringLiteral("moduleName"), &ToB_LReadStatistic::moduleName_)
            .map(QStringLiteral("topReadBook"), &ToB_LReadStatistic::topReadBook_)
            .map(QStringLiteral("totalHours"), &ToB_LReadStatistic::totalHours_)
            .map(QStringLiteral("topReader"), &ToB_LReadStatistic::topReader_);
        return mapping;
    }();
    return made;
}

std::shared_ptr<ToB_LReadStatistic>
ToB_LReadStatistic::modelWithDictionary(const QVariantMap& dictionary) {
    return mapper().modelWithDictionary(dictionary);
}

// A result of 0 covers both a missing and an unreadable id.
qint64 ToB_LReadStatistic::ebookId() const {
    return platform::ModelValue::toInteger(topReadBook_.value(QStringLiteral("ebookId")))
        .value_or(0);
}

QString ToB_LReadStatistic::topReadBookName() const {
    return textOf(topReadBook_, "ebookName");
}

QString ToB_LReadStatistic::topReadBookCoverUrl() const {
    return textOf(topReadBook_, "logo");
}

QString ToB_LReadStatistic::readerHeadPic() const {
    return textOf(topReader_, "headPic");
}

QString ToB_LReadStatistic::readerName() const {
    return textOf(topReader_, "realname");
}
