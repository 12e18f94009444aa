/*
 * Turns a description map into a model; a missing key leaves an empty string or a size of 0, and
 * both state flags start false.
 */
#include "src/reader-tools/WordDictionaryModel.h"

WordDictionaryModel WordDictionaryModel::initWithDic(const QVariantMap& dic) {
    WordDictionaryModel model;
    model.dicName_ = dic.value(QLatin1String(kDicNameKey)).toString();
    model.fileName_ = dic.value(QLatin1String(kFileNameKey)).toString();
    model.dicDownLoadUrl_ = dic.value(QLatin1String(kDicDownLoadUrlKey)).toString();
    model.fileSize_ = dic.value(QLatin1String(kFileSizeKey)).toLongLong();
    return model;
}
