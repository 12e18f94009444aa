/*
 * Reads the discover page's entries from a property list into models. foundDataSource() finds the
 * packaged file, modelsFromFile() checks its shape and walks it, and initWithDic() fills one model
 * from each dictionary. The models are made afresh on each call, so changing one through its
 * setters does not affect a later load.
 */
#include "src/community/feed/FoundModel.h"

#include "src/data/QVFileManager.h"
#include "src/data/ServerValue.h"

#include "platform/core/PropertyList.h"

#include <QtCore/QVariantList>

std::shared_ptr<FoundModel> FoundModel::initWithDic(const QVariantMap& dic) {
    auto model = std::make_shared<FoundModel>();
    model->foundId_ = ServerValue::toInt64(ServerValue::at(dic, QString::fromLatin1(kFoundIdKey)));
    model->title_ = ServerValue::toText(ServerValue::at(dic, QString::fromLatin1(kTitleKey)));
    model->desc_ = ServerValue::toText(ServerValue::at(dic, QString::fromLatin1(kDescKey)));
    model->iconString_ =
        ServerValue::toText(ServerValue::at(dic, QString::fromLatin1(kIconStringKey)));
    // A missing key gives an invalid value, and toMap() turns that into an empty map.
    model->moduleBookChild_ = dic.value(QString::fromLatin1(kModuleBookChildKey)).toMap();
    return model;
}

std::vector<std::shared_ptr<FoundModel>> FoundModel::modelsFromFile(const QString& path) {
    std::vector<std::shared_ptr<FoundModel>> models;
    if (path.isEmpty()) {
        return models;
    }
    const QVariant list = platform::PropertyList::readFile(path);
    if (list.metaType() != QMetaType::fromType<QVariantList>()) {
        return models;
    }
    for (const QVariant& entry : list.toList()) {
        // Without this test toMap() would turn a text entry into an empty dictionary, and a blank
        // model would join the list.
        if (entry.metaType() == QMetaType::fromType<QVariantMap>()) {
            models.push_back(initWithDic(entry.toMap()));
        }
    }
    return models;
}

std::vector<std::shared_ptr<FoundModel>> FoundModel::foundDataSource() {
    return modelsFromFile(QVFileManager::bundleFilePathName(QString::fromLatin1(kResourceName),
                                                            QString::fromLatin1(kResourceType)));
}
