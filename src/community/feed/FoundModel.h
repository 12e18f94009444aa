#pragma once
// One entry of the discover page: what a tap opens (`foundId`), the row's title, description
// line and icon (a picture of the app package), and the store banner or book list a tap hands
// to the store. The entries ship in the package's property list "foundData.plist".

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>
#include <vector>

class FoundModel {
public:
    // The package's list of entries.
    static constexpr char kResourceName[] = "foundData";
    static constexpr char kResourceType[] = "plist";
    // The keys of an entry's dictionary.
    static constexpr char kFoundIdKey[] = "foundId";
    static constexpr char kTitleKey[] = "title";
    static constexpr char kDescKey[] = "desc";
    static constexpr char kIconStringKey[] = "iconString";
    static constexpr char kModuleBookChildKey[] = "moduleBookChild";

    // An entry from its dictionary; keys other than the five above are ignored.
    static std::shared_ptr<FoundModel> initWithDic(const QVariantMap& dic);
    // Every entry of the property list at `path`, in order; entries that are no dictionary are
    // skipped, and a missing or malformed file gives none.
    static std::vector<std::shared_ptr<FoundModel>> modelsFromFile(const QString& path);
    // Every entry of the package's "foundData.plist".
    static std::vector<std::shared_ptr<FoundModel>> foundDataSource();

    qint64 foundId() const { return foundId_; }
    void setFoundId(qint64 foundId) { foundId_ = foundId; }
    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    const QString& desc() const { return desc_; }
    void setDesc(const QString& desc) { desc_ = desc; }
    // The name of a picture of the app package, not an address.
    const QString& iconString() const { return iconString_; }
    void setIconString(const QString& iconString) { iconString_ = iconString; }
    // The store banner (entries 0 and 6) or book list (1, 2 and 4) a tap opens; empty for the
    // others.
    const QVariantMap& moduleBookChild() const { return moduleBookChild_; }
    void setModuleBookChild(const QVariantMap& child) { moduleBookChild_ = child; }

private:
    qint64 foundId_ = 0;
    QString title_;
    QString desc_;
    QString iconString_;
    QVariantMap moduleBookChild_;
};
