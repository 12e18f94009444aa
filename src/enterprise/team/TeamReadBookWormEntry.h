#pragma once
// One place of the bookworm ranking as the head and row views read it: the place text, the
// nick name, the hours read last week (a single-precision number) and the avatar's image name;
// and the read time as the views show it, "%ld小时%ld分".

#include <QtCore/QString>
#include <QtCore/QVariantMap>

struct TeamReadBookWormEntry {
    static constexpr char kRankingKey[] = "ranking";
    static constexpr char kNickNameKey[] = "nickName";
    static constexpr char kReadTimeKey[] = "readTime";
    static constexpr char kImageNameKey[] = "imageName";
    static constexpr char kReadTimeFormat[] = "%ld小时%ld分";

    QString ranking;
    QString nickName;
    float readTime = 0;
    QString imageName;

    // Missing keys read as no text and 0 hours.
    static TeamReadBookWormEntry fromDictionary(const QVariantMap& entry);
    // Whole hours and the rest in minutes, rounded half away from zero; 60 minutes carry into
    // the hours, so 2.999 hours read "3小时0分".
    static QString readTimeText(float hours);
};
