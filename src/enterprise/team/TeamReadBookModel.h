#pragma once
// One book of an organisation's recommended column with how its members read it: who is
// reading it, who finished it (counts and shares of all members, fractions 0 to 1), and the
// day it was recommended, kept ready to show as "yyyy年MM月dd日". Made from the column's reply.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <memory>

class TeamReadBookModel {
public:
    using Books = QList<std::shared_ptr<TeamReadBookModel>>;

    // The server's form of the recommendation time, and the form the rows show.
    static constexpr char kServerCreatedFormat[] = "yyyy-MM-dd HH:mm:ss";
    static constexpr char kShownCreatedFormat[] = "yyyy年MM月dd日";

    // Missing or null keys read 0 or no text; a "created" that does not parse gives none.
    static std::shared_ptr<TeamReadBookModel> initWithDic(const QVariantMap& dic);
    // One model per dictionary of a non-empty list, in order (other elements are skipped);
    // nothing for anything else.
    static Books initWithArray(const QVariant& array);

    qint64 i_d() const { return i_d_; }
    const QString& author() const { return author_; }
    const QString& created() const { return created_; }
    qint64 ebookId() const { return ebookId_; }
    const QString& ebookName() const { return ebookName_; }
    const QString& imageUrl() const { return imageUrl_; }
    qint64 readed() const { return readed_; }
    double readedPercent() const { return readedPercent_; }
    qint64 reading() const { return reading_; }
    double readingPercent() const { return readingPercent_; }
    const QString& summary() const { return summary_; }

private:
    qint64 i_d_ = 0;
    QString author_;
    QString created_;
    qint64 ebookId_ = 0;
    QString ebookName_;
    QString imageUrl_;
    qint64 readed_ = 0;
    double readedPercent_ = 0;
    qint64 reading_ = 0;
    double readingPercent_ = 0;
    QString summary_;
};
