/*
 * Turns the loosely typed reply into book models. initWithArray filters the list and hands each
 * dictionary to initWithDic, which reads every field through the ServerValue helpers, so
 * conversion is in one place and the finished model offers only getters.
 */
#include "src/enterprise/team/TeamReadBookModel.h"

#include "src/data/ServerValue.h"
#include "src/util/DateUtil.h"

#include "platform/core/DateFormatter.h"

#include <QtCore/QLocale>

namespace {

QVariant modelValue(const QVariantMap& dic, const char* key) {
    return ServerValue::at(dic, QString::fromLatin1(key));
}

QString modelText(const QVariantMap& dic, const char* key) {
    return ServerValue::toText(modelValue(dic, key));
}

// The shares come as single-precision values, as the server's figures are kept.
double modelShare(const QVariantMap& dic, const char* key) {
    // Going through float costs digits: 0.35 comes back as about 0.34999999, so don't compare a
    // share for equality with a double literal.
    return double(ServerValue::toFloat(modelValue(dic, key)));
}

} // namespace

std::shared_ptr<TeamReadBookModel> TeamReadBookModel::initWithDic(const QVariantMap& dic) {
    auto model = std::make_shared<TeamReadBookModel>();
    model->i_d_ = ServerValue::toInt64(modelValue(dic, "id"));
    model->author_ = modelText(dic, "author");
    const QDateTime created = DateUtil::dateFromString(modelText(dic, "created"),
                                                       QString::fromLatin1(kServerCreatedFormat));
    // An unparsable time is never formatted, so created_ stays empty. A valid one keeps only year,
    // month and day.
    if (created.isValid()) {
        const platform::DateFormatter shown(QString::fromUtf8(kShownCreatedFormat),
                                            QLocale::system().name());
        model->created_ = shown.format(created);
    }
    model->ebookId_ = ServerValue::toInt64(modelValue(dic, "ebookId"));
    model->ebookName_ = modelText(dic, "ebookName");
    model->imageUrl_ = modelText(dic, "imageUrl");
    model->readed_ = ServerValue::toInt64(modelValue(dic, "readed"));
    model->readedPercent_ = modelShare(dic, "readedPercent");
    model->reading_ = ServerValue::toInt64(modelValue(dic, "reading"));
    model->readingPercent_ = modelShare(dic, "readingPercent");
    model->summary_ = modelText(dic, "summary");
    return model;
}

TeamReadBookModel::Books TeamReadBookModel::initWithArray(const QVariant& array) {
    Books books;
    if (array.typeId() != QMetaType::QVariantList) {
        return books;
    }
    for (const QVariant& entry : array.toList()) {
        // Skipped elements leave no null entry: a list of four with one non-dictionary gives three
        // models, so positions can differ from the reply's.
        if (entry.typeId() == QMetaType::QVariantMap) {
            books.append(initWithDic(entry.toMap()));
        }
    }
    return books;
}
