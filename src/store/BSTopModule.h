#pragma once
// One store segment from the store frame: its title, its modules in server order, and those
// modules grouped into page sections. A segment whose first module is the category marker is
// shown as the category browser. Main thread.

#include "src/store/BSBasicObject.h"

#include <QtCore/QDateTime>

#include <optional>

class BSBasicModule;

class BSTopModule : public BSBasicObject {
public:
    using Modules = QList<std::shared_ptr<BSBasicModule>>;

    // Rejects a segment whose "isShow" is not true.
    static std::shared_ptr<BSTopModule> initWithDic(const QVariantMap& dic);

    // The page sections, worked out on first use and kept: one per run of consecutive small
    // squares, one per run of consecutive special collections, one per other module. Empty
    // for the category browser and for a segment without modules.
    const QList<Modules>& filteredSubModules();
    qint64 sid() const { return sid_; }
    void setSid(qint64 sid) { sid_ = sid; }
    // "modified" read as a day; invalid when absent or unreadable.
    const QDateTime& modifiedTime() const { return modifiedTime_; }
    // The segment title.
    const QString& displayName() const { return displayName_; }
    void setDisplayName(const QString& name) { displayName_ = name; }
    const Modules& subModules() const { return subModules_; }
    void setSubModules(const Modules& modules);

    // The first module is the category marker (type 9).
    bool isRelatedToCategoryList() const;

private:
    std::optional<QList<Modules>> filteredSubModules_;
    qint64 sid_ = 0;
    QDateTime modifiedTime_;
    QString displayName_;
    Modules subModules_;
};
