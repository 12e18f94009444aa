/*
 * Loads the attribution scheme from a packaged JSON file and serves its values by index. shared()
 * reads the file on first use and passes the decoded object to fromMap(), which has two templates
 * check the seed and selection lists. isValid() then tells callers whether the result can be used.
 */
#include "src/stats/attribution/QVCPAScheme.h"

#include "platform/core/Json.h"
#include "platform/core/Paths.h"

#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>

#include <set>

namespace {

Q_LOGGING_CATEGORY(lcScheme, "zozuru.attribution.scheme")

const QString kNoSeed;

// Reads `count` texts; false when the list has another length or holds something else.
template <std::size_t N>
bool readTexts(const QVariant& value, std::array<QString, N>& out) {
    // A value that is no list converts to an empty one and fails the length test. The type test
    // below refuses numbers, which toString() would quietly turn into text.
    const QVariantList list = value.toList();
    if (list.size() != static_cast<qsizetype>(N)) {
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (list[static_cast<qsizetype>(i)].typeId() != QMetaType::QString) {
            return false;
        }
        out[i] = list[static_cast<qsizetype>(i)].toString();
    }
    return true;
}

// Reads a selection table: each of 0 to N − 1 exactly once.
template <std::size_t N>
bool readSelection(const QVariant& value, std::array<std::uint32_t, N>& out) {
    const QVariantList list = value.toList();
    if (list.size() != static_cast<qsizetype>(N)) {
        return false;
    }
    std::set<qint64> seen;
    for (std::size_t i = 0; i < N; ++i) {
        bool ok = false;
        const qint64 entry = list[static_cast<qsizetype>(i)].toLongLong(&ok);
        // N entries, all in range and none repeated, must form a permutation: for N = 2, [1, 0]
        // passes and [1, 1] fails at the second insert.
        if (!ok || entry < 0 || entry >= static_cast<qint64>(N) || !seen.insert(entry).second) {
            return false;
        }
        out[i] = static_cast<std::uint32_t>(entry);
    }
    return true;
}

} // namespace

const QVCPAScheme& QVCPAScheme::shared() {
    // The outcome of the first call, good or bad, stays for the life of the process; a failed read
    // is not retried.
    static const QVCPAScheme scheme = [] {
        QFile file(platform::Paths::bundleResource(QString::fromLatin1(kFileName)));
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcScheme) << "the attribution scheme file is missing from the package";
            return QVCPAScheme();
        }
        const auto parsed = platform::Json::parseObject(file.readAll());
        QVCPAScheme read = fromMap(parsed.value);
        if (!read.isValid()) {
            qCWarning(lcScheme) << "the attribution scheme file is malformed";
        }
        return read;
    }();
    return scheme;
}

QVCPAScheme QVCPAScheme::fromMap(const QVariantMap& map) {
    QVCPAScheme scheme;
    scheme.affiliateId_ = map.value(QStringLiteral("affiliateId")).toString();
    scheme.clientToken_ = map.value(QStringLiteral("clientToken")).toString();
    scheme.productionGatewayPath_ = map.value(QStringLiteral("productionGatewayPath")).toString();
    scheme.testGatewayPath_ = map.value(QStringLiteral("testGatewayPath")).toString();
    scheme.betaServicePath_ = map.value(QStringLiteral("betaServicePath")).toString();
    const bool tables =
        readTexts(map.value(QStringLiteral("cryptKeySeeds")), scheme.cryptKeySeeds_) &&
        readSelection(map.value(QStringLiteral("cryptSelection")), scheme.cryptSelection_) &&
        readTexts(map.value(QStringLiteral("signKeySeeds")), scheme.signKeySeeds_) &&
        readSelection(map.value(QStringLiteral("signSelection")), scheme.signSelection_);
    // Returning a fresh scheme discards whatever was filled before a later table failed. The
    // affiliate id and the paths are not tested, so a valid scheme may hold them empty.
    if (!tables) {
        return QVCPAScheme();
    }
    scheme.valid_ = !scheme.clientToken_.isEmpty();
    return scheme;
}

// Returns a reference, so the out-of-range answer must be an object that outlives the call.
const QString& QVCPAScheme::cryptKeySeed(int routine) const {
    return routine >= 0 && routine < kCryptRoutines ? cryptKeySeeds_[routine] : kNoSeed;
}

// 0 is also a proper entry, so the result alone does not reveal an index out of range.
std::uint32_t QVCPAScheme::cryptSelection(int entry) const {
    return entry >= 0 && entry < kCryptRoutines ? cryptSelection_[entry] : 0;
}

const QString& QVCPAScheme::signKeySeed(int index) const {
    return index >= 0 && index < kSignKeys ? signKeySeeds_[index] : kNoSeed;
}

std::uint32_t QVCPAScheme::signSelection(int entry) const {
    return entry >= 0 && entry < kSignKeys ? signSelection_[entry] : 0;
}
