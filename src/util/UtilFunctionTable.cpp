/*
 * Implements the services behind the kit's function table, mostly as small adapters that give app
 * and platform calls the plain signatures the slots require. The kit obtains the table from
 * utilFunctionTable() and calls through its pointers, so it needs none of the app classes included
 * here. The adapters hold no state; what they answer comes from their arguments or from the
 * helpers at the time of the call. The three functions outside the anonymous namespace can also be
 * called directly, without the table.
 */
#include "src/util/UtilFunctionTable.h"

#include "src/util/AppStateProvider.h"
#include "src/util/BundleImage.h"
#include "src/util/DeviceIdentifierHelper.h"
#include "src/util/NSStringMD5.h"
#include "src/util/NetworkUtil.h"
#include "src/util/QEBConstants.h"
#include "src/util/SimpleAlert.h"
#include "src/util/UIDeviceAddition.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/Clock.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Paths.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr char kDocumentsFolder[] = "Documents/";
constexpr char kMinutePattern[] = "yyyy-MM-dd HH:mm";
constexpr char kCompactPattern[] = "yyyyMMddHHmmss";
constexpr char kTimePattern[] = "HH:mm:ss";
constexpr char kDayOfMonthPattern[] = "dd";
constexpr char kNull[] = "null";
constexpr char kWifi[] = "wifi";
constexpr char kMobile[] = "3g";
constexpr char kCodeKey[] = "code";
constexpr char kTobSuffix[] = "_tob";
constexpr char kRetinaSuffix[] = "@2x";

QString resourceName(const QString& name, const QString& extension) {
    // Without an extension no dot is added, so a name that already carries its extension can be
    // passed whole.
    return extension.isEmpty() ? name : name + u'.' + extension;
}

QString documentsOrBundlePath(const QString& name, const QString& extension) {
    const auto path = platform::Paths::safeJoin(platform::Paths::home() + u'/' +
                                                    QString::fromLatin1(kDocumentsFolder),
                                                resourceName(name, extension));
    // The Documents copy wins over the package resource of the same name. When safeJoin gives no
    // path, or no file is there, the package is asked instead.
    if (path && QFileInfo::exists(*path)) {
        return *path;
    }
    return platform::Paths::bundleResource(resourceName(name, extension));
}

QString bundlePath(const QString& name, const QString& extension) {
    return platform::Paths::bundleResource(resourceName(name, extension));
}

QString formatNow(const char* pattern) {
    // Uses the system's locale, unlike formatSinceReference(), which formats under the fixed POSIX
    // locale.
    return platform::DateFormatter(QString::fromLatin1(pattern), QLocale::system().name())
        .format(platform::Clock::current().now());
}

QString minuteNow() {
    return formatNow(kMinutePattern);
}

QString compactNow() {
    return formatNow(kCompactPattern);
}

// Only spaces and tabs go; line breaks and other white space stay. A text of nothing but blanks
// leaves begin equal to end and so gives an empty text.
QString trimSpacesAndTabs(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin])) {
        ++begin;
    }
    while (end > begin && blank(text[end - 1])) {
        --end;
    }
    return text.mid(begin, end - begin);
}

bool isTextDictionaryOrList(const QVariant& object) {
    const QMetaType type = object.metaType();
    // Texts and lists are matched by their exact stored type, so a number does not pass although
    // it could be converted to a text. The content is not looked at: an empty text or list passes.
    return type == QMetaType::fromType<QString>() || ZODOdevUtils::validateDictionary(object) ||
           type == QMetaType::fromType<QVariantList>() ||
           type == QMetaType::fromType<QStringList>();
}

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString helperIdentifier() {
    return DeviceIdentifierHelper::sharedValue();
}

QString machineName() {
    return UIDeviceAddition::machineName();
}

QString shortVersion() {
    return UIDeviceAddition::clientVersion();
}

QString systemVersion() {
    return UIDeviceAddition::OSVersion();
}

qint64 systemVersionNumber() {
    // The version read as a single-precision number first, as 9.3 must give 930.
    const QByteArray version = systemVersion().toLatin1();
    // strtof stops at the first character that cannot belong to the number, so "9.3.5" also gives
    // 930. A text that does not begin with a number gives 0.
    const float number = std::strtof(version.constData(), nullptr);
    return qint64(double(number) * 100.0);
}

void digestText(const QString& text) {
    if (ZODOdevUtils::validateString(text)) {
        NSStringMD5::MD5String(text);
    }
}

void digestObject(const QVariant& object) {
    digestText(object.toString());
}

QString resolution() {
    return UIDeviceAddition::resolution();
}

qint64 phoneSizeClass() {
    const qint32 type = QEBConstants::deviceType();
    return type >= 1 && type <= 3 ? type : 0;
}

QString nullText() {
    return QString::fromLatin1(kNull);
}

qint64 machineType() {
    return UIDeviceAddition::machineType();
}

QString networkKind() {
    // "3g" stands for everything that is not Wi-Fi, including no connection at all;
    // networkReachable() answers that question separately.
    return QString::fromLatin1(NetworkUtil::IsEnableWIFI() ? kWifi : kMobile);
}

bool networkReachable() {
    return NetworkUtil::IsEnableNetwork();
}

QVariantMap commonParameters() {
    return ZODOdevUtils::specialParams();
}

// Takes the first element that is stored as exactly this type or, for object types, that points to
// an object of a derived class. An invalid variant means that no element fits.
QVariant firstOfType(QMetaType type, const QVariantList& collection) {
    for (const QVariant& element : collection) {
        if (element.metaType() == type) {
            return element;
        }
        // Null for types without a meta-object, such as int or QString; for those only the exact
        // match above counts.
        const QMetaObject* wanted = type.metaObject();
        if (wanted && element.canConvert<QObject*>()) {
            const QObject* object = element.value<QObject*>();
            if (object && object->metaObject()->inherits(wanted)) {
                return element;
            }
        }
    }
    return QVariant();
}

bool retinaScreen() {
    return platform::DeviceProfile::current().scale() > 1;
}

QString formatSinceReference(const char* pattern, double seconds) {
    // Seconds count from the start of 2001 in UTC, so 86400 is midnight UTC on 2 January 2001 and
    // negative values lie before 2001.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return platform::DateFormatter(QString::fromLatin1(pattern),
                                   QString::fromLatin1(platform::DateFormatter::kPosixLocale))
        .format(reference.addMSecs(qint64(std::llround(seconds * 1000.0))));
}

QString timeSinceReference(double seconds) {
    return formatSinceReference(kTimePattern, seconds);
}

QString dayOfMonthSinceReference(double seconds) {
    return formatSinceReference(kDayOfMonthPattern, seconds);
}

bool alwaysTrue() {
    return true;
}

double degreesToRadians(double degrees) {
    return degrees / 180.0 * std::numbers::pi;
}

double radiansToDegrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

void plainAlert(const QString& message) {
    // The title and button text are passed on empty; how they appear is up to the presenter.
    SimpleAlert::show(QString(), message, QString());
}

// Accepts a dictionary with a "code" entry or an object with a "code" property. A missing code, or
// a text that is not a number, converts to 0 and counts as no error, while the text "5" counts as
// one.
bool hasErrorCode(const QVariant& object) {
    if (ZODOdevUtils::validateDictionary(object)) {
        return object.toMap().value(QString::fromLatin1(kCodeKey)).toLongLong() != 0;
    }
    if (object.canConvert<QObject*>()) {
        if (const QObject* holder = object.value<QObject*>()) {
            return holder->property(kCodeKey).toLongLong() != 0;
        }
    }
    return false;
}

// Placeholder for the slots that return a value. The result is as wide as a pointer, so it can
// stand for a null pointer as well as for 0 or false.
qintptr zero() {
    return 0;
}

void nothing() {}

QVariantList interfaces() {
    return UIDeviceAddition::IP();
}

QString physicalMemory() {
    // The slot's signature has no way to say "nothing", so unknown memory becomes a null text.
    return UIDeviceAddition::physicalMemory().value_or(QString());
}

QString bundleUrl(const QString& relativePath) {
    const QString path = platform::Paths::bundleResource(relativePath);
    // Only an existing directory gets a URL; for a plain file or a missing path the text is null.
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        return QString();
    }
    return QUrl::fromLocalFile(path).toString();
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

} // namespace

bool utilIsValidString(const QVariant& object) {
    return ZODOdevUtils::validateString(object);
}

// Turns the digits into three fractions between 0 and 1. Short and long forms meet in the same
// colour: "f80" gives 15/15, 8/15 and 0/15, and "ff8800" gives 255/255, 136/255 and 0/255, which
// are equal.
std::optional<QColor> utilColorWithHexString(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every "#" at either end goes, not just one, so "##f80#" is read as "f80".
    while (begin < end && text[begin] == u'#') {
        ++begin;
    }
    while (end > begin && text[end - 1] == u'#') {
        --end;
    }
    const QString digits = text.mid(begin, end - begin);
    if (digits.size() != 3 && digits.size() != 6) {
        return std::nullopt;
    }
    // Each part is one digit out of 15 or two digits out of 255.
    const qsizetype width = digits.size() / 3;
    const double maximum = width == 1 ? 15.0 : 255.0;
    double parts[3] = {};
    for (int part = 0; part < 3; ++part) {
        int value = 0;
        for (qsizetype i = 0; i < width; ++i) {
            // Parts lie one after another, each `width` digits long: in "ff8800" part 1 reads the
            // digits at 2 and 3.
            const int digit = hexDigit(digits[part * width + i]);
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 16 + digit;
        }
        parts[part] = value / maximum;
    }
    return QColor::fromRgbF(float(parts[0]), float(parts[1]), float(parts[2]), 1.0f);
}

platform::Image utilThemedImageNamed(const QString& name) {
    if (AppStateProvider::current()->currentIsTeamVesion()) {
        const QFileInfo info(name);
        QString base =
            info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1);
        base.remove(QString::fromLatin1(kRetinaSuffix));
        const platform::Image themed =
            BundleImage::imageNamed(base + QString::fromLatin1(kTobSuffix));
        // The lookup falls through to the plain name, so an image without an enterprise variant
        // still shows.
        if (!themed.isNull()) {
            return themed;
        }
    }
    return BundleImage::imageNamed(name);
}

const UtilFunctionTable& utilFunctionTable() {
    // The initialisers are matched to the slots by position alone. Many neighbours share a
    // signature, so swapping two of them would still compile and make the kit call the wrong
    // service. Replace a placeholder in its place rather than inserting a line, and keep the
    // numbers in the comments below in step.
    static const UtilFunctionTable table{
        documentsOrBundlePath, bundlePath, minuteNow, compactNow, trimSpacesAndTabs,
        isTextDictionaryOrList, utilIsValidString, ZODOdevUtils::validateArray,
        ZODOdevUtils::validateDictionary, newUuid, helperIdentifier, machineName, shortVersion,
        systemVersion, systemVersionNumber, digestText, digestObject, resolution, phoneSizeClass,
        nullText, nullText, machineType, networkKind, networkReachable, commonParameters,
        firstOfType, retinaScreen, timeSinceReference, dayOfMonthSinceReference, alwaysTrue,
        degreesToRadians, radiansToDegrees, plainAlert, hasErrorCode, hasErrorCode, zero, zero,
        utilColorWithHexString,
        // 38 to 54
        zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero,
        zero, zero,
        // 55, 56
        nothing, nothing,
        // 57 to 59
        zero, zero, zero,
        // 60
        nothing, interfaces, physicalMemory, bundleUrl, utilThemedImageNamed};
    return table;
}
