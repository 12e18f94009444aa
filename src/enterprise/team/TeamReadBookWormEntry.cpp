/*
 * Turns one ranking dictionary into typed fields and hours into text; the podium heads and the
 * rows both go through it, so a time reads alike in both.
 */
#include "src/enterprise/team/TeamReadBookWormEntry.h"

#include "src/data/ServerValue.h"
#include "src/util/PrintfFormat.h"

#include <cmath>

TeamReadBookWormEntry TeamReadBookWormEntry::fromDictionary(const QVariantMap& entry) {
    TeamReadBookWormEntry read;
    read.ranking = ServerValue::toText(ServerValue::at(entry, QString::fromLatin1(kRankingKey)));
    read.nickName = ServerValue::toText(ServerValue::at(entry, QString::fromLatin1(kNickNameKey)));
    read.readTime = ServerValue::toFloat(ServerValue::at(entry, QString::fromLatin1(kReadTimeKey)));
    read.imageName =
        ServerValue::toText(ServerValue::at(entry, QString::fromLatin1(kImageNameKey)));
    return read;
}

QString TeamReadBookWormEntry::readTimeText(float hours) {
    // NaN and infinity count as 0 hours, because casting them to an integer is undefined.
    const double value = std::isfinite(hours) ? double(hours) : 0.0;
    // Truncation leaves the rest with the sign of the input: 1.5 splits into 1 and 30, -1.5 into
    // -1 and -30.
    auto whole = qint64(std::trunc(value));
    auto minutes = qint64(std::round((value - double(whole)) * 60));
    if (minutes >= 60 || minutes <= -60) {
        whole += minutes / 60;
        minutes %= 60;
    }
    return PrintfFormat::format(kReadTimeFormat, {whole, minutes});
}
