/*
 * Parses dotted version text into four numbers and orders versions by them. Text enters through
 * versionWithString, which yields nothing for text it cannot read, and that empty result travels
 * on into compare, where it ranks below a real version. The less-than and greater-than tests,
 * including those for the running system, funnel into compare, whereas equality has its own test.
 */
#include "epub/layout/KXVersion.h"

#include "platform/core/DeviceProfile.h"
#include "util/BundleInfo.h"

#include <QtCore/QRegularExpression>

#include <array>
#include <limits>

namespace {

// The later groups are optional, and the closing end-or-blank test rejects anything glued to the
// last number: "10.3.1 beta" reads as 10.3.1, while "10.3b" does not match.
const QString kVersionPattern =
    QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?(?:\\.(\\d+))?(?:$|\\s)");

const QRegularExpression& versionExpression() {
    static const QRegularExpression expression(kVersionPattern,
                                               QRegularExpression::CaseInsensitiveOption);
    return expression;
}

// A number too long for 64 bits reads as the largest one rather than as garbage.
quint64 componentValue(const QString& digits) {
    // A group that took no part in the match is captured as an empty string, so "10.3" becomes 10,
    // 3, 0, 0.
    if (digits.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok);
    return ok ? value : std::numeric_limits<quint64>::max();
}

} // namespace

KXVersion::KXVersion(quint64 major, quint64 minor, quint64 maintenance, quint64 build)
    : major_(major)
    , minor_(minor)
    , maintenance_(maintenance)
    , build_(build) {}

std::optional<KXVersion> KXVersion::versionWithString(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QRegularExpressionMatch match = versionExpression().match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    std::array<quint64, 4> parts{};
    for (int group = 1; group <= 4; ++group) {
        parts.at(group - 1) = componentValue(match.captured(group));
    }
    return KXVersion(parts[0], parts[1], parts[2], parts[3]);
}

std::optional<KXVersion> KXVersion::appBundleVersion() {
    return versionWithString(BundleInfo::buildVersion());
}

const KXVersion& KXVersion::osVersion() {
    // A system version that cannot be parsed becomes 0.0.0, which is less than any version above
    // zero.
    static const KXVersion version =
        versionWithString(platform::DeviceProfile::current().systemVersion())
            .value_or(KXVersion(0, 0, 0));
    return version;
}

bool KXVersion::osVersionIsLessThen(const QString& text) {
    return osVersion().isLessThenVersionString(text);
}

bool KXVersion::osVersionIsGreaterThen(const QString& text) {
    return osVersion().isGreaterThenVersionString(text);
}

int KXVersion::compare(const std::optional<KXVersion>& other) const {
    if (!other) {
        return 1;
    }
    const std::array<quint64, 4> mine{major_, minor_, maintenance_, build_};
    const std::array<quint64, 4> theirs{other->major_, other->minor_, other->maintenance_,
                                        other->build_};
    // The first differing component decides: 1.10 against 1.9 compares 10 with 9 and gives 1,
    // where comparing the text would say the opposite.
    for (size_t i = 0; i < mine.size(); ++i) {
        if (mine.at(i) != theirs.at(i)) {
            return mine.at(i) < theirs.at(i) ? -1 : 1;
        }
    }
    return 0;
}

// False without another version, because compare then gives 1. For the same reason
// isGreaterThenVersion is true against text that could not be parsed.
bool KXVersion::isLessThenVersion(const std::optional<KXVersion>& other) const {
    return compare(other) == -1;
}

bool KXVersion::isGreaterThenVersion(const std::optional<KXVersion>& other) const {
    return compare(other) == 1;
}

bool KXVersion::isLessThenVersionString(const QString& text) const {
    return isLessThenVersion(versionWithString(text));
}

bool KXVersion::isGreaterThenVersionString(const QString& text) const {
    return isGreaterThenVersion(versionWithString(text));
}

bool KXVersion::isEqualToVersion(const std::optional<KXVersion>& other) const {
    return other && major_ == other->major_ && minor_ == other->minor_ &&
           maintenance_ == other->maintenance_;
}

bool KXVersion::isEqualToString(const QString& text) const {
    return isEqualToVersion(versionWithString(text));
}

QString KXVersion::description() const {
    QString text = QString::number(major_) + QLatin1Char('.') + QString::number(minor_);
    if (build_ != 0) {
        return text + QLatin1Char('.') + QString::number(maintenance_) + QLatin1Char('.') +
               QString::number(build_);
    }
    if (maintenance_ != 0) {
        return text + QLatin1Char('.') + QString::number(maintenance_);
    }
    return text;
}
