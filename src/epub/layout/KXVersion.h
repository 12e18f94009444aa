#pragma once
// A dotted version number (major.minor.maintenance.build) read from text and compared
// component by component.

#include <QtCore/QString>

#include <compare>
#include <optional>

class KXVersion {
public:
    KXVersion(quint64 major, quint64 minor, quint64 maintenance, quint64 build = 0);

    // One to four dotted numbers at the start of the text, followed by its end or a blank;
    // nothing otherwise ("v2.0", "1.2.3.4.5").
    static std::optional<KXVersion> versionWithString(const QString& text);
    // The app package's version ("CFBundleVersion"); nothing when it has none that parses.
    static std::optional<KXVersion> appBundleVersion();
    // The running system's version, read once per process.
    static const KXVersion& osVersion();
    static bool osVersionIsLessThen(const QString& text);
    static bool osVersionIsGreaterThen(const QString& text);

    quint64 major() const { return major_; }
    quint64 minor() const { return minor_; }
    quint64 maintenance() const { return maintenance_; }
    quint64 build() const { return build_; }

    // -1, 0 or 1 over all four components; 1 when there is no other version.
    int compare(const std::optional<KXVersion>& other) const;
    bool isLessThenVersion(const std::optional<KXVersion>& other) const;
    bool isGreaterThenVersion(const std::optional<KXVersion>& other) const;
    bool isLessThenVersionString(const QString& text) const;
    bool isGreaterThenVersionString(const QString& text) const;
    // Major, minor and maintenance equal; the build is not compared.
    bool isEqualToVersion(const std::optional<KXVersion>& other) const;
    bool isEqualToString(const QString& text) const;
    // "1.2.3.4", "1.2.3" when the build is 0, "1.2" when maintenance is 0 as well.
    QString description() const;

private:
    quint64 major_ = 0;
    quint64 minor_ = 0;
    quint64 maintenance_ = 0;
    quint64 build_ = 0;
};
