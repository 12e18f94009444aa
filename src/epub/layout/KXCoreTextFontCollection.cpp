#include "epub/layout/KXCoreTextFontCollection.h"

#include "epub/layout/KXScanner.h"

#include "platform/core/Paths.h"
#include "platform/text/Font.h"
#include "platform/text/FontMatcher.h"
#include "platform/text/FontRegistry.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>

#include <algorithm>
#include <array>

namespace {

// The book faces registered under another family name are logged at debug level, which is
// off unless QT_LOGGING_RULES switches it on.
Q_LOGGING_CATEGORY(lcBookFonts, "zozuru.epub.fonts", QtInfoMsg)

const QString kMatchPredicateFormat =
    QStringLiteral("fontFamily BEGINSWITH[cd] %1 and boldTrait == %2 and italicTrait == %3");
const QString kSourceKey = QStringLiteral("src");
const QString kSourceKeyUpper = QStringLiteral("SRC");
const QString kFamilyKey = QStringLiteral("font-family");
const QString kStyleKey = QStringLiteral("font-style");
const QString kWeightKey = QStringLiteral("font-weight");
const QString kBold = QStringLiteral("bold");
const QString kItalic = QStringLiteral("italic");
const QString kUrl = QStringLiteral("url");
const QString kOpening = QStringLiteral("(");
const QString kClosing = QStringLiteral(")");
const QString kQuotes = QStringLiteral("'\"");
// Font files a book's @font-face may name: TrueType, OpenType and the web packings of both.
const std::array<QString, 4> kFontSuffixes = {QStringLiteral("ttf"), QStringLiteral("otf"),
                                              QStringLiteral("woff"), QStringLiteral("woff2")};
// Generic CSS families, which fontconfig's aliases turn into installed families.
const std::array<QString, 9> kGenericFamilies = {
    QStringLiteral("serif"),    QStringLiteral("sans-serif"),    QStringLiteral("monospace"),
    QStringLiteral("cursive"),  QStringLiteral("fantasy"),       QStringLiteral("system-ui"),
    QStringLiteral("ui-serif"), QStringLiteral("ui-sans-serif"), QStringLiteral("ui-monospace")};
const QString kMonospaceWord = QStringLiteral("monospace");
// A family no system has: fontconfig answers it with its plain default face.
const QString kPlainDefault = QStringLiteral("zozuru-no-such-family");
constexpr double kFamilyProbeSize = 12;

// Letters without case and accents, for the family prefix match.
QString folded(const QString& text) {
    QString decomposed = text.normalized(QString::NormalizationForm_D);
    decomposed.removeIf([](QChar unit) { return unit.category() == QChar::Mark_NonSpacing; });
    return decomposed.toCaseFolded();
}

// The path of the first url in a "src" value, quotes and blanks trimmed.
QString firstSourcePath(const QString& source) {
    KXScanner scanner(source);
    scanner.scanString(kUrl);
    scanner.scanString(kOpening);
    QString path;
    scanner.scanUpToString(kClosing, &path);
    path = path.trimmed();
    while (!path.isEmpty() && kQuotes.contains(path.front())) {
        path.remove(0, 1);
    }
    while (!path.isEmpty() && kQuotes.contains(path.back())) {
        path.chop(1);
    }
    return path;
}

// Registers one font file. A TrueType or OpenType file is mapped, and only the tables its names
// and metrics come from are read now: the rest is paged in when a run is shaped with the face,
// so opening a book with large faces costs little until its text uses them. A web font is
// unpacked from its bytes.
platform::FontRegistry::Result registerFontFile(const QString& path, const QString& suffix) {
    if (suffix == kFontSuffixes[0] || suffix == kFontSuffixes[1]) {
        return platform::FontRegistry::shared().registerFile(path);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {platform::FontRegistry::Error::Unreadable, {}};
    }
    return platform::FontRegistry::shared().registerData(file.readAll());
}

// The family names of a "font-family" list, in order, without quotes and blanks.
QStringList familyListEntries(const QString& value) {
    QStringList entries;
    for (QString entry : value.split(QLatin1Char(','))) {
        entry = entry.trimmed();
        while (!entry.isEmpty() && kQuotes.contains(entry.front())) {
            entry.remove(0, 1);
        }
        while (!entry.isEmpty() && kQuotes.contains(entry.back())) {
            entry.chop(1);
        }
        entry = entry.trimmed();
        if (!entry.isEmpty()) {
            entries.append(entry);
        }
    }
    return entries;
}

} // namespace

KXCoreTextFontCollection& KXCoreTextFontCollection::availableFontsCollection() {
    static KXCoreTextFontCollection collection;
    return collection;
}

QList<KXCoreTextFontDescriptor> KXCoreTextFontCollection::fontDescriptors() {
    const std::lock_guard lock(lock_);
    if (!fontDescriptors_) {
        QList<KXCoreTextFontDescriptor> descriptors;
        for (const platform::FontDescriptor& face : platform::FontMatcher::availableFaces()) {
            descriptors.append(KXCoreTextFontDescriptor::withCTFontDescriptor(face));
        }
        fontDescriptors_ = descriptors;
    }
    return *fontDescriptors_;
}

QStringList KXCoreTextFontCollection::fontFamilyNames() {
    QSet<QString> seen;
    QStringList families;
    for (const KXCoreTextFontDescriptor& descriptor : fontDescriptors()) {
        if (!descriptor.fontFamily().isEmpty() && !seen.contains(descriptor.fontFamily())) {
            seen.insert(descriptor.fontFamily());
            families.append(descriptor.fontFamily());
        }
    }
    std::sort(families.begin(), families.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b) < 0; });
    return families;
}

std::optional<KXCoreTextFontDescriptor>
KXCoreTextFontCollection::matchingFontDescriptorForFontDescriptor(
    const KXCoreTextFontDescriptor& descriptor) {
    const QString predicate = kMatchPredicateFormat.arg(
        descriptor.fontFamily(), QString::number(int(descriptor.boldTrait())),
        QString::number(int(descriptor.italicTrait())));
    std::optional<KXCoreTextFontDescriptor> match;
    bool cached = false;
    {
        const std::lock_guard lock(lock_);
        const auto found = fontMatchCache_.constFind(predicate);
        if (found != fontMatchCache_.constEnd()) {
            match = found.value();
            cached = true;
        }
    }
    if (!cached) {
        const QString prefix = folded(descriptor.fontFamily());
        for (const KXCoreTextFontDescriptor& face : fontDescriptors()) {
            if (folded(face.fontFamily()).startsWith(prefix) &&
                face.boldTrait() == descriptor.boldTrait() &&
                face.italicTrait() == descriptor.italicTrait()) {
                match = face;
                break;
            }
        }
        const std::lock_guard lock(lock_);
        fontMatchCache_.insert(predicate, match);
    }
    if (!match) {
        return std::nullopt;
    }
    KXCoreTextFontDescriptor sized = match->copy();
    sized.setPointSize(descriptor.pointSize());
    return sized;
}

void KXCoreTextFontCollection::loadLocalFonts(const QVariantList& fontFaceBlocks,
                                              const QUrl& baseURL, const QString& rootPath) {
    if (baseURL.isEmpty() || baseURL.path().isEmpty()) {
        return;
    }
    for (const QVariant& entry : fontFaceBlocks) {
        const QVariantMap block = entry.toMap();
        const QString source = block.contains(kSourceKey) ? block.value(kSourceKey).toString()
                                                          : block.value(kSourceKeyUpper).toString();
        if (!block.contains(kSourceKey) && !block.contains(kSourceKeyUpper)) {
            continue;
        }
        const QString path = firstSourcePath(source);
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (std::find(kFontSuffixes.begin(), kFontSuffixes.end(), suffix) == kFontSuffixes.end()) {
            continue;
        }
        // Only files on this machine: a book's style sheet never makes the reader fetch.
        const QUrl resolved = baseURL.resolved(QUrl(path));
        if (!resolved.isLocalFile() ||
            (!rootPath.isEmpty() && !platform::Paths::isInside(rootPath, resolved.toLocalFile()))) {
            continue;
        }
        const auto registered = registerFontFile(resolved.toLocalFile(), suffix);
        if (!registered.ok() || registered.faces.isEmpty()) {
            continue;
        }
        const auto face = registered.faces.first();
        {
            const std::lock_guard lock(lock_);
            cssFamilies_.clear();
            for (const auto& extra : registered.faces) {
                loadedFonts_.append(CGFontObj::cgfontObjWithCGFontRef(extra));
            }
        }
        const QString family = block.value(kFamilyKey).toString();
        const QString postScriptName = face->postScriptName();
        if (block.contains(kStyleKey) || block.contains(kWeightKey)) {
            KXCoreTextFontDescriptor::setOverrideFontName(
                postScriptName, family, block.value(kWeightKey).toString().toLower() == kBold,
                block.value(kStyleKey).toString().toLower() == kItalic);
            continue;
        }
        const auto font = platform::Font::withName(postScriptName, kFamilyProbeSize);
        const QString realFamily = font ? font->familyName() : QString();
        if (!realFamily.isEmpty() && realFamily != family) {
            KXCoreTextFontDescriptor::setOverrideFontFamilyName(realFamily, family);
            qCDebug(lcBookFonts).noquote() << QStringLiteral("family name %1").arg(realFamily);
        }
    }
}

void KXCoreTextFontCollection::unloadLocalFonts() {
    QList<std::shared_ptr<CGFontObj>> fonts;
    {
        const std::lock_guard lock(lock_);
        fonts.swap(loadedFonts_);
        cssFamilies_.clear();
    }
    for (const auto& font : fonts) {
        platform::FontRegistry::shared().unregisterFace(font->cgFont());
    }
}

QList<std::shared_ptr<CGFontObj>> KXCoreTextFontCollection::loadedFonts() const {
    const std::lock_guard lock(lock_);
    return loadedFonts_;
}

QString KXCoreTextFontCollection::installedFamilyFor(const QString& family) {
    const std::lock_guard lock(standInLock_);
    if (const auto found = standIns_.constFind(family); found != standIns_.constEnd()) {
        return found.value();
    }
    const auto face = platform::FontMatcher::substituteFace(family);
    const QString installed = face && !face->familyName().isEmpty() ? face->familyName() : family;
    standIns_.insert(family, installed);
    return installed;
}

void KXCoreTextFontCollection::findGenericFamilies() {
    // The three that style sheets name; the rest are rare.
    for (const QString& family : {kGenericFamilies[0], kGenericFamilies[1], kGenericFamilies[2]}) {
        installedFamilyFor(family);
    }
    installedFamilyFor(kPlainDefault);
}

bool KXCoreTextFontCollection::hasFamily(const QString& family) {
    if (!KXCoreTextFontDescriptor::overrideFontFamilyNameForCSSFontFamilyName(family).isEmpty()) {
        return true;
    }
    for (const bool bold : {false, true}) {
        for (const bool italic : {false, true}) {
            if (!KXCoreTextFontDescriptor::overrideFontNameforFontFamily(family, bold, italic)
                     .isEmpty()) {
                return true;
            }
        }
    }
    return platform::FontMatcher::matchingDescriptor(platform::FontDescriptor::withFamily(family))
        .has_value();
}

KXCoreTextFontCollection::CSSFontFamily
KXCoreTextFontCollection::fontFamilyForCSSFontFamilyList(const QString& value) {
    // Answers hold while the registered faces stay the same.
    const quint64 generation = platform::FontRegistry::shared().generation();
    {
        const std::lock_guard lock(lock_);
        if (cssFamiliesGeneration_ != generation) {
            cssFamilies_.clear();
            cssFamiliesGeneration_ = generation;
        }
        const auto found = cssFamilies_.constFind(value);
        if (found != cssFamilies_.constEnd()) {
            return found.value();
        }
    }
    // The book's own faces and the installed ones are all in the tables once these are read.
    KXCoreTextFontDescriptor::waitForInstalledFonts();
    const QStringList entries = familyListEntries(value);
    CSSFontFamily chosen;
    for (const QString& entry : entries) {
        const QString lowered = entry.toLower();
        if (std::find(kGenericFamilies.begin(), kGenericFamilies.end(), lowered) !=
            kGenericFamilies.end()) {
            chosen.family = installedFamilyFor(lowered);
            chosen.monospace = lowered.contains(kMonospaceWord);
            break;
        }
        if (hasFamily(entry)) {
            chosen.family = entry;
            break;
        }
        // A family that is not installed but that fontconfig knows a stand-in for (a
        // metric-compatible face, or a face of its kind), rather than its plain default.
        const QString standIn = installedFamilyFor(entry);
        if (standIn != entry && standIn != installedFamilyFor(kPlainDefault)) {
            chosen.family = standIn;
            break;
        }
    }
    // Nothing of the list exists nor has a stand-in: the first one's closest installed kind.
    if (chosen.family.isEmpty() && !entries.isEmpty()) {
        chosen.family = installedFamilyFor(entries.first());
    }
    const std::lock_guard lock(lock_);
    if (cssFamiliesGeneration_ == generation) {
        cssFamilies_.insert(value, chosen);
    }
    return chosen;
}
