#pragma once
// The attribution scheme's shared values: the key seeds and selection tables of the request
// cipher and of the signature, the fixed client token, the app's affiliate id and the paths of
// the three attribution services. They live in one file of the app package, QVCPAScheme.json,
// which the store server reads too, so both ends derive the same keys; nothing of it is in code.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <array>
#include <cstdint>

class QVCPAScheme {
public:
    static constexpr char kFileName[] = "QVCPAScheme.json";
    static constexpr int kCryptRoutines = 10;
    static constexpr int kSignKeys = 2;

    // The scheme of the app package, read once (safely against concurrent first calls). When
    // the file is missing or malformed every value is empty or zero and isValid() is false:
    // reports still go out, but no server of the scheme will read them.
    static const QVCPAScheme& shared();
    // A scheme from the file's decoded object (tests, tools).
    static QVCPAScheme fromMap(const QVariantMap& map);

    bool isValid() const { return valid_; }
    const QString& affiliateId() const { return affiliateId_; }
    const QString& clientToken() const { return clientToken_; }
    // Seed text of routine number n (0 to 9) and the routine number of selection entry s.
    const QString& cryptKeySeed(int routine) const;
    std::uint32_t cryptSelection(int entry) const;
    // Seed text of signature key index i (0 or 1) and the key index of selection entry s.
    const QString& signKeySeed(int index) const;
    std::uint32_t signSelection(int entry) const;
    const QString& productionGatewayPath() const { return productionGatewayPath_; }
    const QString& testGatewayPath() const { return testGatewayPath_; }
    const QString& betaServicePath() const { return betaServicePath_; }

private:
    bool valid_ = false;
    QString affiliateId_;
    QString clientToken_;
    std::array<QString, kCryptRoutines> cryptKeySeeds_;
    std::array<std::uint32_t, kCryptRoutines> cryptSelection_{};
    std::array<QString, kSignKeys> signKeySeeds_;
    std::array<std::uint32_t, kSignKeys> signSelection_{};
    QString productionGatewayPath_;
    QString testGatewayPath_;
    QString betaServicePath_;
};
