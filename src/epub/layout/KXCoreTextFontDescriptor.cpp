#include "epub/layout/KXCoreTextFontDescriptor.h"

#include "epub/layout/KXCoreTextFontCollection.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/FontMatcher.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QVariantList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <utility>

const QString KXCoreTextFontDescriptor::kFontFallbackNotification =
    QStringLiteral("_KXCoreTextFontFallbackNotification");
// In the fallback notification this key carries the family name that was asked for and not found,
// not a font object.
const QString KXCoreTextFontDescriptor::kFallbackFontKey = QStringLiteral("font");
// The key of a stored setting: with another spelling, values already saved would no longer be
// read.
const QString KXCoreTextFontDescriptor::kChosenFamilyDefaultsKey = QStringLiteral("kFontFmaily");
const QString KXCoreTextFontDescriptor::kOverridesResourceName =
    QStringLiteral("KXCoreTextFontOverrides");
const QString KXCoreTextFontDescriptor::kOverridesResourceType = QStringLiteral("plist");

namespace {

const QString kOverrideKeyFormat = QStringLiteral("%1-%2-%3-override");
const QString kSmallCapsKeyFormat = QStringLiteral("%1-%2-%3-smallcaps");
const QString kOverrideFontNameKey = QStringLiteral("OverrideFontName");
const QString kFontFamiliesKey = QStringLiteral("FontFamilies");
const QString kArchiveFontName = QStringLiteral("FontName");
const QString kArchiveFontFamily = QStringLiteral("FontFamily");
const QString kArchiveBoldTrait = QStringLiteral("BoldTrait");
const QString kArchiveItalicTrait = QStringLiteral("ItalicTrait");
const QByteArray kSmallCapsFeatureTag = QByteArrayLiteral("smcp");
constexpr double kDefaultPointSize = 12;
constexpr double kSystemFontProbeSize = 12;
constexpr double kMinimumObliqueSlant = 0.01;
constexpr std::uint64_t kHashSeed = 7;
constexpr std::uint64_t kHashFactor = 31;
// Splits one word of symbolic traits in two: the bits under the mask are the stylistic class, the
// rest are the single traits such as bold and italic.
constexpr std::uint32_t kClassMask = platform::FontTrait::ClassMask;

// The override list of the app package: override font name to the families it replaces.
QHash<QString, QStringList> readOverrideList() {
    // Runs while the shared state is being constructed, and again under tableLock during a reset,
    // so it must neither call fontState() nor take that lock. A missing resource gives an empty
    // list. The families are one comma-separated string: "Foo, Bar,," gives Foo and Bar. When two
    // records have the same name, the later one replaces the earlier.
    QHash<QString, QStringList> list;
    const QString path = platform::Paths::bundleResource(
        KXCoreTextFontDescriptor::kOverridesResourceName + QLatin1Char('.') +
        KXCoreTextFontDescriptor::kOverridesResourceType);
    if (path.isEmpty()) {
        return list;
    }
    const QVariantList records = platform::PropertyList::readFile(path).toList();
    for (const QVariant& record : records) {
        const QVariantMap entry = record.toMap();
        const QString name = entry.value(kOverrideFontNameKey).toString();
        if (name.isEmpty()) {
            continue;
        }
        QStringList families;
        for (const QString& family :
             entry.value(kFontFamiliesKey).toString().split(QLatin1Char(','))) {
            if (!family.trimmed().isEmpty()) {
                families.append(family.trimmed());
            }
        }
        list.insert(name, families);
    }
    return list;
}

// The process-wide tables and cache of the descriptor class.
struct FontState {
    std::mutex tableLock;
    // Holds two kinds of entry: style keys ending in "-override" that lead to a face name, and
    // plain CSS family names that lead to a real family name. Guarded by tableLock, like the two
    // tables below.
    QHash<QString, QString> overrideTable;
    // Moves on (under tableLock) whenever overrideTable changes, so that every thread drops
    // the answers it remembers.
    std::atomic<std::uint64_t> tableGeneration{0};
    // The entries made from installed fonts alone. A reset starts again from this copy, which is
    // how a book's own entries are dropped.
    QHash<QString, QString> availableTable;
    // Read again from the package by resetFontNameMapWithNames; guarded by tableLock.
    QHash<QString, QStringList> overrideList = readOverrideList();

    std::mutex cacheLock;
    // Keyed by the descriptor's hash(). The fonts are shared and constant, so one already handed
    // out stays alive after the cache is cleared.
    QHash<std::uint64_t, std::shared_ptr<const platform::Font>> cache;
    // Moves on whenever the cache is cleared, so that every thread drops its memo too.
    std::atomic<std::uint64_t> cacheGeneration{0};

    // Held while a new match is made, one at a time, on the asking thread.
    std::mutex matchLock;
    // The installed fonts are entered in the tables once: by a background job started with the
    // state, or by the first thread that needs them before that job has run (so a thread never
    // waits for a job queued behind it).
    std::once_flag installedFontsOnce;
};

void loadInstalledFontsIntoOverrideTable(FontState& state);

// A thread that comes while another is loading waits for that load to end. Nothing called by the
// load may come back here: entering call_once again with the same flag from inside it would
// deadlock.
void ensureInstalledFonts(FontState& state) {
    std::call_once(state.installedFontsOnce,
                   [&state] { loadInstalledFontsIntoOverrideTable(state); });
}

// The load must end before the font layer's own statics go away at exit: the application's
// teardown waits for it.
void waitForInstalledFontsAtTeardown() {
    KXCoreTextFontDescriptor::waitForInstalledFonts();
}

// The state is built on the first call from any thread, and the same call starts the background
// load and registers the wait at teardown, each once. The job's lambda needs no capture because
// the state is a static.
FontState& fontState() {
    static FontState state;
    static std::once_flag started;
    std::call_once(started, [] {
        qAddPostRoutine(waitForInstalledFontsAtTeardown);
        platform::DispatchQueue::global(platform::DispatchQueue::Priority::Background)->async([] {
            ensureInstalledFonts(state);
        });
    });
    return state;
}

// Works in three steps so that tableLock is not held while the faces are listed: copy the table,
// build the entries from the copy, then take the lock again and merge.
void loadInstalledFontsIntoOverrideTable(FontState& state) {
    QHash<QString, QString> snapshot;
    {
        const std::lock_guard lock(state.tableLock);
        snapshot = state.overrideTable;
    }
    QList<KXCoreTextFontDescriptor> descriptors =
        KXCoreTextFontCollection::availableFontsCollection().fontDescriptors();
    // The entries keep the first of several equally short face names, so sorting by family and
    // then by name makes that choice independent of the order in which the faces were listed.
    std::stable_sort(descriptors.begin(), descriptors.end(),
                     [](const KXCoreTextFontDescriptor& a, const KXCoreTextFontDescriptor& b) {
                         const int byFamily = QString::compare(a.fontFamily(), b.fontFamily());
                         if (byFamily != 0) {
                             return byFamily < 0;
                         }
                         return QString::compare(a.fontName(), b.fontName()) < 0;
                     });
    const QHash<QString, QString> available =
        KXCoreTextFontDescriptor::overrideEntriesForInstalledFonts(descriptors, snapshot);
    const std::lock_guard lock(state.tableLock);
    state.availableTable = available;
    QHash<QString, QString> table = available;
    // Reads the live table rather than the snapshot, so an entry set while the faces were being
    // listed is kept. Entries set by hand win over those of installed fonts under the same key.
    for (auto it = state.overrideTable.constBegin(); it != state.overrideTable.constEnd(); ++it) {
        table.insert(it.key(), it.value());
    }
    state.overrideTable = table;
    state.tableGeneration.fetch_add(1, std::memory_order_release);
}

QString tableValue(const QString& key) {
    // Every element's font copy asks for its family's entry: the answers are remembered per
    // thread while the table stays as it is, so converting threads do not queue on its lock.
    struct ThreadMemo {
        // The largest possible value, which the counter starting at 0 does not hold at first, so a
        // new memo begins as out of date.
        std::uint64_t generation = ~std::uint64_t(0);
        QHash<QString, QString> values;
    };
    constexpr qsizetype kRememberedValues = 1024;
    thread_local ThreadMemo memo;
    FontState& state = fontState();
    // Read before the table, on purpose. If the table changes in between, the newer value is
    // remembered under the older generation and dropped at the next call; read the other way
    // round, an old value could be kept as current.
    const std::uint64_t generation = state.tableGeneration.load(std::memory_order_acquire);
    if (memo.generation != generation) {
        memo.values.clear();
        memo.generation = generation;
    }
    if (const auto known = memo.values.constFind(key); known != memo.values.constEnd()) {
        return known.value();
    }
    QString value;
    {
        const std::lock_guard lock(state.tableLock);
        value = state.overrideTable.value(key);
    }
    // Bounds the memory each thread uses. Once 1024 answers are held, further keys are looked up
    // under the lock each time, until a new generation empties the memo. Missing keys are
    // remembered too, as null strings.
    if (memo.values.size() < kRememberedValues) {
        memo.values.insert(key, value);
    }
    return value;
}

void setTableValue(const QString& key, const QString& value) {
    FontState& state = fontState();
    const std::lock_guard lock(state.tableLock);
    state.overrideTable.insert(key, value);
    // Moved on under the lock and after the insert, so a thread that sees the new number also
    // finds the new entry.
    state.tableGeneration.fetch_add(1, std::memory_order_release);
}

} // namespace

KXCoreTextFontDescriptor::KXCoreTextFontDescriptor() {
    setFontAttributes(std::nullopt);
}

KXCoreTextFontDescriptor::KXCoreTextFontDescriptor(
    const std::optional<platform::FontDescriptor>& attributes) {
    setFontAttributes(attributes);
}

KXCoreTextFontDescriptor KXCoreTextFontDescriptor::fontDescriptorWithFontAttributes(
    const std::optional<platform::FontDescriptor>& attributes) {
    return KXCoreTextFontDescriptor(attributes);
}

KXCoreTextFontDescriptor
KXCoreTextFontDescriptor::withCTFontDescriptor(const platform::FontDescriptor& face) {
    KXCoreTextFontDescriptor descriptor(face);
    if (face.symbolicTraits()) {
        descriptor.setSymbolicTraits(*face.symbolicTraits());
    }
    if (face.familyName()) {
        descriptor.fontFamily_ = *face.familyName();
    }
    return descriptor;
}

// A transformed face counts as italic and an emboldened one as bold, as the slant or weight drawn
// by findOrMakeMatchingFont need not show in the face's own traits. The font's family name, when
// it has one, replaces the descriptor's.
KXCoreTextFontDescriptor
KXCoreTextFontDescriptor::fontDescriptorForCTFont(const platform::Font& font) {
    KXCoreTextFontDescriptor descriptor = withCTFontDescriptor(font.descriptor());
    const QString family = font.familyName();
    if (!family.isEmpty()) {
        descriptor.fontFamily_ = family;
    }
    if (!font.hasIdentityMatrix()) {
        descriptor.setItalicTrait(true);
    }
    if (font.isSyntheticBold()) {
        descriptor.setBoldTrait(true);
    }
    return descriptor;
}

// Rounds to whole points, halves away from zero: 12.4 becomes 12 and 12.5 becomes 13. copy() goes
// through here, while setFontAttributes keeps a fraction.
void KXCoreTextFontDescriptor::setPointSize(double size) {
    pointSize_ = double(std::round(float(size)));
}

// A class and a family exclude each other here: choosing a class makes the family null, which the
// matching code reads as no family given.
void KXCoreTextFontDescriptor::setStylisticClass(std::uint32_t styleClass) {
    stylisticClass_ = styleClass;
    fontFamily_ = QString();
}

// Writes the class field directly, as setStylisticClass would also clear the family.
void KXCoreTextFontDescriptor::setSymbolicTraits(std::uint32_t traits) {
    stylisticTraits_ = traits & ~kClassMask;
    stylisticClass_ = traits & kClassMask;
}

void KXCoreTextFontDescriptor::setTrait(std::uint32_t bit, bool on) {
    stylisticTraits_ = on ? (stylisticTraits_ | bit) : (stylisticTraits_ & ~bit);
}

// Only what is set becomes an attribute: no traits or a null family or name is left out, so it
// does not narrow the match. A CSS family name is replaced by its real family where the table has
// one.
platform::FontDescriptor KXCoreTextFontDescriptor::fontAttributes() const {
    platform::FontDescriptor attributes;
    if (symbolicTraits() != 0) {
        attributes.setSymbolicTraits(symbolicTraits());
    }
    if (!fontFamily_.isNull()) {
        const QString real = overrideFontFamilyNameForCSSFontFamilyName(fontFamily_);
        attributes.setFamilyName(real.isEmpty() ? fontFamily_ : real);
    }
    if (!fontName_.isNull()) {
        attributes.setPostScriptName(fontName_);
    }
    attributes.setPointSize(double(float(pointSize_)));
    if (smallCapsFeature_) {
        attributes.setFeatures({kSmallCapsFeatureTag});
    }
    return attributes;
}

// The family is removed so that the override's face name leads the match and cannot conflict with
// the family it stands in for. Traits, size and features stay.
platform::FontDescriptor
KXCoreTextFontDescriptor::fontAttributesWithOverrideFontName(const QString& name) const {
    platform::FontDescriptor attributes = fontAttributes();
    attributes.setFamilyName(std::nullopt);
    attributes.setPostScriptName(name);
    return attributes;
}

// Without attributes, the family, name, size and traits go back to their defaults. Otherwise only
// the attributes present are written: a missing one, or a size of 0 or less, leaves the field as
// it was. The small-capitals flag is not touched in either case.
void KXCoreTextFontDescriptor::setFontAttributes(
    const std::optional<platform::FontDescriptor>& attributes) {
    if (!attributes) {
        fontFamily_ = QString();
        fontName_ = QString();
        pointSize_ = kDefaultPointSize;
        stylisticTraits_ = 0;
        stylisticClass_ = 0;
        return;
    }
    if (attributes->symbolicTraits()) {
        setSymbolicTraits(*attributes->symbolicTraits());
    }
    if (attributes->pointSize() > 0) {
        pointSize_ = double(float(attributes->pointSize()));
    }
    if (attributes->familyName()) {
        fontFamily_ = *attributes->familyName();
    }
    if (attributes->postScriptName()) {
        fontName_ = *attributes->postScriptName();
    }
}

// Changes the descriptor itself: the family the user chose replaces the one asked for, and the
// face name is cleared so that it cannot pull the match back to the old face. With no choice
// stored, nothing changes and the answer is false.
bool KXCoreTextFontDescriptor::adoptChosenFamily() {
    const QString chosenFamily =
        platform::UserDefaults::standard().stringForKey(kChosenFamilyDefaultsKey);
    if (chosenFamily.isEmpty()) {
        return false;
    }
    fontFamily_ = chosenFamily;
    fontName_ = QString();
    return true;
}

std::shared_ptr<const platform::Font> KXCoreTextFontDescriptor::newMatchingFont() {
    // Every element asks for its font, and most ask for one matched before: those answers come
    // from the asking thread's own memo or the shared cache, so converting chapters on many
    // threads seldom wait for one another. Only a new match is made under the match lock, on
    // the asking thread.
    struct ThreadMemo {
        std::uint64_t generation = ~std::uint64_t(0);
        QHash<std::uint64_t, std::shared_ptr<const platform::Font>> fonts;
    };
    thread_local ThreadMemo memo;
    FontState& state = fontState();
    const std::uint64_t generation = state.cacheGeneration.load(std::memory_order_acquire);
    if (memo.generation != generation) {
        memo.fonts.clear();
        memo.generation = generation;
    }
    adoptChosenFamily();
    // Computed after the chosen family is adopted, since that changes the family and name the hash
    // is made from.
    const std::uint64_t key = hash();
    if (const auto known = memo.fonts.constFind(key); known != memo.fonts.constEnd()) {
        return known.value();
    }
    std::shared_ptr<const platform::Font> font;
    {
        // Matched by another thread already: the shared cache holds matches made once the
        // installed fonts are in the tables only.
        const std::lock_guard lock(state.cacheLock);
        if (const auto cached = state.cache.constFind(key); cached != state.cache.constEnd()) {
            font = cached.value();
        }
    }
    // Several threads may miss the same key together. They queue on the match lock, and
    // findOrMakeMatchingFont looks in the cache again, so only the first of them does the search.
    if (!font) {
        const std::lock_guard lock(state.matchLock);
        font = findOrMakeMatchingFont();
    }
    if (font) {
        memo.fonts.insert(key, font);
    }
    return font;
}

// newMatchingFont calls this with matchLock held. The table and cache locks are taken inside it
// for short spans, and neither while the other is held; a change should keep that order.
std::shared_ptr<const platform::Font> KXCoreTextFontDescriptor::findOrMakeMatchingFont() {
    FontState& state = fontState();
    // A match made before the installed fonts are in the tables would be kept for good.
    ensureInstalledFonts(state);
    const bool hasChosenFamily = adoptChosenFamily();
    const QString chosenFamily = hasChosenFamily ? fontFamily_ : QString();
    const std::uint64_t key = hash();
    {
        const std::lock_guard lock(state.cacheLock);
        const auto cached = state.cache.constFind(key);
        if (cached != state.cache.constEnd()) {
            return cached.value();
        }
    }

    QString overrideName;
    if (hasChosenFamily) {
        overrideName = chosenFamily;
    } else if (!fontFamily_.isNull()) {
        overrideName = smallCapsFeature_
                           ? smallCapsFontNameforFontFamily(fontFamily_, boldTrait(), italicTrait())
                           : overrideFontNameforFontFamily(fontFamily_, boldTrait(), italicTrait());
    }

    std::optional<platform::Font> font;
    bool listedOverride = false;
    if (!overrideName.isEmpty()) {
        const std::lock_guard lock(state.tableLock);
        listedOverride = state.overrideList.contains(overrideName);
    }
    // Loading by name ignores the traits, so for bold text it is done only when the name comes
    // from the package's override list. Other bold requests go to the matcher, which is told that
    // the traits must fit.
    if ((!boldTrait() || listedOverride) && (!overrideName.isEmpty() || !fontName_.isEmpty())) {
        font =
            platform::Font::withName(overrideName.isEmpty() ? fontName_ : overrideName, pointSize_);
    }
    // A name that no face has falls through to matching by attributes.
    if (!font) {
        // The chosen family is a family, not a face name: matched as one, its bold and italic
        // faces are found by their traits.
        platform::FontDescriptor attributes =
            overrideName.isEmpty() || hasChosenFamily
                ? fontAttributes()
                : fontAttributesWithOverrideFontName(overrideName);
        // The first try insists on the traits, and on small capitals when asked for. If no face
        // fits, the traits are dropped and the slant or weight is drawn at the end of the method.
        unsigned mandatory = platform::FontDescriptor::Traits;
        if (smallCapsFeature_) {
            mandatory |= platform::FontDescriptor::Features;
        }
        auto match = platform::FontMatcher::matchingDescriptor(attributes, mandatory);
        if (!match) {
            attributes.setSymbolicTraits(std::nullopt);
            match = platform::FontMatcher::matchingDescriptor(attributes);
        }
        // A family that has only some of its styles (a book's face declared regular alone)
        // keeps its nearest style, slanted below when italic is asked for, rather than
        // dropping to another family.
        if (!match && !hasChosenFamily && !fontFamily_.isNull()) {
            const QString nearest =
                nearestStyleFontNameForFontFamily(fontFamily_, boldTrait(), italicTrait());
            if (!nearest.isEmpty()) {
                platform::FontDescriptor named = fontAttributesWithOverrideFontName(nearest);
                named.setSymbolicTraits(std::nullopt);
                match = platform::FontMatcher::matchingDescriptor(named);
            }
        }
        // The attributes may hold a real family substituted from the table; this last try asks for
        // the chosen name exactly as it is stored.
        if (!match && hasChosenFamily) {
            attributes.setFamilyName(chosenFamily);
            attributes.setPostScriptName(std::nullopt);
            match = platform::FontMatcher::matchingDescriptor(attributes);
        }
        // A monospaced family that is not installed ("Courier" for pre and code) still wants
        // fixed-pitch text: any installed monospaced face serves before the system font does.
        if (!match && monospaceTrait()) {
            // Starts from an empty descriptor so that the missing family no longer counts. Bold
            // monospace text first asks for a bold fixed-pitch face, then for any fixed-pitch
            // face.
            platform::FontDescriptor fixedPitch;
            fixedPitch.setPointSize(attributes.pointSize());
            for (const std::uint32_t traits : {symbolicTraits() | platform::FontTrait::Monospace,
                                               std::uint32_t(platform::FontTrait::Monospace)}) {
                fixedPitch.setSymbolicTraits(traits);
                match = platform::FontMatcher::matchingDescriptor(fixedPitch,
                                                                  platform::FontDescriptor::Traits);
                if (match) {
                    break;
                }
            }
        }
        if (match) {
            font = platform::Font::withDescriptor(*match, pointSize_);
        }
    }

    if (!font) {
        // The system font is made at a probe size only to learn its face name; the font returned
        // is then made from that name at the size asked for.
        const auto system = platform::Font::systemFont(kSystemFontProbeSize, boldTrait());
        QVariantMap userInfo;
        userInfo.insert(kFallbackFontKey, fontFamily_);
        platform::NotificationCenter::defaultCenter().post(kFontFallbackNotification, {}, userInfo);
        if (system) {
            font = platform::Font::withName(system->postScriptName(), pointSize_);
        }
    }
    // A failure is not cached, here or in the thread's memo, so the next request searches again.
    if (!font) {
        return nullptr;
    }
    // A face found by its name comes without features: small capitals are asked of it still.
    if (smallCapsFeature_ && font->features().empty()) {
        platform::FontDescriptor withFeature = font->descriptor();
        withFeature.setFeatures({kSmallCapsFeatureTag});
        // If the face cannot be made with the feature, the plain one found before is kept.
        if (auto featured = platform::Font::withDescriptor(withFeature, pointSize_)) {
            font = std::move(featured);
        }
    }
    if (italicTrait() && !fontIsOblique(*font)) {
        font = font->withSyntheticOblique();
    }
    // A family without a bold face (a book's face declared regular alone) draws its regular
    // face thicker for bold text.
    if (boldTrait() && !font->isBold()) {
        font = font->withSyntheticBold();
    }
    auto shared = std::make_shared<const platform::Font>(std::move(*font));
    const std::lock_guard lock(state.cacheLock);
    state.cache.insert(key, shared);
    return shared;
}

// An entry in the table answers without loading a font. Otherwise a font is matched, which can
// also replace this descriptor's family with the user's chosen one.
bool KXCoreTextFontDescriptor::supportsNativeSmallCaps() {
    if (!smallCapsFontNameforFontFamily(fontFamily_, boldTrait(), italicTrait()).isEmpty()) {
        return true;
    }
    const auto font = newMatchingFont();
    return font && font->supportsFeature(kSmallCapsFeatureTag);
}

// Both signs are needed: a face with an italic trait but no slant, or a slant but no italic trait,
// is not taken as oblique and gets a drawn slant in findOrMakeMatchingFont.
bool KXCoreTextFontDescriptor::fontIsOblique(const platform::Font& font) {
    return font.slant() >= kMinimumObliqueSlant &&
           (font.symbolicTraits() & platform::FontTrait::Italic) != 0;
}

// A family Foo at 12 points in bold gives "font-family:'Foo';font-size:12px;font-weight:bold;".
// The size is written without decimals, and a null family is left out.
QString KXCoreTextFontDescriptor::cssStyleRepresentation() const {
    QString css;
    if (!fontFamily_.isNull()) {
        css += QStringLiteral("font-family:'%1';").arg(fontFamily_);
    }
    css += QStringLiteral("font-size:%1px;").arg(pointSize_, 0, 'f', 0);
    if (italicTrait()) {
        css += QStringLiteral("font-style:italic;");
    }
    if (boldTrait()) {
        css += QStringLiteral("font-weight:bold;");
    }
    return css;
}

// Each field is mixed in by multiplying by 31 and adding: size 12 gives 7 * 31 + 12 = 229, and no
// traits then give 229 * 31 = 7099. The size loses its fraction, and a size that is not positive
// and finite counts as 0. The fixed qHash seed gives equal strings equal values on every thread,
// which the shared cache relies on.
std::uint64_t KXCoreTextFontDescriptor::hash() const {
    const std::uint64_t size =
        pointSize_ > 0 && std::isfinite(pointSize_) ? std::uint64_t(pointSize_) : 0;
    const std::uint64_t name = fontName_.isNull() ? 0 : qHash(fontName_, 0);
    const std::uint64_t family = fontFamily_.isNull() ? 0 : qHash(fontFamily_, 0);
    std::uint64_t value = kHashSeed;
    value = value * kHashFactor + size;
    value = value * kHashFactor + symbolicTraits();
    value = value * kHashFactor + name;
    value = value * kHashFactor + family;
    // The small-capitals face is another font than the plain one of the same description.
    value = value * kHashFactor + (smallCapsFeature_ ? 1 : 0);
    return value;
}

// The copy's size is rounded by setPointSize, and the small-capitals flag is not carried over.
KXCoreTextFontDescriptor KXCoreTextFontDescriptor::copy() const {
    // Field by field what a descriptor made from fontAttributes() holds: every element copies
    // its parent's, so the attribute form is not built. A class clears the family, so its
    // CSS-family entry is looked up only without one.
    KXCoreTextFontDescriptor copied;
    const std::uint32_t traits = symbolicTraits();
    copied.stylisticTraits_ = traits & ~kClassMask;
    copied.stylisticClass_ = stylisticClass_ != 0 ? stylisticClass_ : traits & kClassMask;
    if (stylisticClass_ == 0 && !fontFamily_.isNull()) {
        const QString real = overrideFontFamilyNameForCSSFontFamilyName(fontFamily_);
        copied.fontFamily_ = real.isEmpty() ? fontFamily_ : real;
    }
    copied.fontName_ = fontName_;
    copied.setPointSize(pointSize_);
    return copied;
}

// Keeps the face name, family, bold and italic only. A descriptor read back therefore has the
// default size of 12, and a trait missing from the archive reads as false.
QVariantMap KXCoreTextFontDescriptor::encodeWithCoder() const {
    QVariantMap archive;
    if (!fontName_.isNull()) {
        archive.insert(kArchiveFontName, fontName_);
    }
    if (!fontFamily_.isNull()) {
        archive.insert(kArchiveFontFamily, fontFamily_);
    }
    archive.insert(kArchiveBoldTrait, boldTrait());
    archive.insert(kArchiveItalicTrait, italicTrait());
    return archive;
}

KXCoreTextFontDescriptor KXCoreTextFontDescriptor::initWithCoder(const QVariantMap& archive) {
    KXCoreTextFontDescriptor descriptor;
    if (archive.contains(kArchiveFontName)) {
        descriptor.fontName_ = archive.value(kArchiveFontName).toString();
    }
    if (archive.contains(kArchiveFontFamily)) {
        descriptor.fontFamily_ = archive.value(kArchiveFontFamily).toString();
    }
    descriptor.setBoldTrait(archive.value(kArchiveBoldTrait).toBool());
    descriptor.setItalicTrait(archive.value(kArchiveItalicTrait).toBool());
    return descriptor;
}

QString KXCoreTextFontDescriptor::description() const {
    QStringList traits;
    if (boldTrait()) {
        traits << QStringLiteral("bold");
    }
    if (italicTrait()) {
        traits << QStringLiteral("italic");
    }
    if (monospaceTrait()) {
        traits << QStringLiteral("monospace");
    }
    if (condensedTrait()) {
        traits << QStringLiteral("condensed");
    }
    if (expandedTrait()) {
        traits << QStringLiteral("expanded");
    }
    return QStringLiteral("<KXCoreTextFontDescriptor name:'%1' family:'%2' size:%3 %4>")
        .arg(fontName_, fontFamily_, QString::number(pointSize_), traits.join(QLatin1Char(' ')));
}

// Lowercased so that CSS family names match in any case: "Times New Roman" in bold gives "times
// new roman-1-0-override".
QString KXCoreTextFontDescriptor::overrideKey(const QString& family, bool bold, bool italic) {
    return kOverrideKeyFormat.arg(family, QString::number(int(bold)), QString::number(int(italic)))
        .toLower();
}

// Replaces an earlier entry for the same family and style. Fonts already matched are not affected:
// a description in the cache keeps its font until clearFontCache().
void KXCoreTextFontDescriptor::setOverrideFontName(const QString& fontName, const QString& family,
                                                   bool bold, bool italic) {
    setTableValue(overrideKey(family, bold, italic), fontName);
}

QString KXCoreTextFontDescriptor::overrideFontNameforFontFamily(const QString& family, bool bold,
                                                                bool italic) {
    return tableValue(overrideKey(family, bold, italic));
}

void KXCoreTextFontDescriptor::setOverrideFontFamilyName(const QString& familyName,
                                                         const QString& cssFamilyName) {
    setTableValue(cssFamilyName, familyName);
}

// Looks the name up in exactly the case it was stored in, and returns an empty string when there
// is no entry.
QString
KXCoreTextFontDescriptor::overrideFontFamilyNameForCSSFontFamilyName(const QString& cssFamilyName) {
    return tableValue(cssFamilyName);
}

// Bold italic tries bold, then italic, then regular; bold alone or italic alone comes down to
// regular. The style asked for is skipped, as the caller has already looked it up.
QString KXCoreTextFontDescriptor::nearestStyleFontNameForFontFamily(const QString& family,
                                                                    bool bold, bool italic) {
    // Bold kept before italic: an upright bold face slants well, an italic one cannot embolden.
    const std::pair<bool, bool> nearer[] = {{bold, false}, {false, italic}, {false, false}};
    for (const auto& [nearBold, nearItalic] : nearer) {
        if (nearBold == bold && nearItalic == italic) {
            continue;
        }
        const QString name = overrideFontNameforFontFamily(family, nearBold, nearItalic);
        if (!name.isEmpty()) {
            return name;
        }
    }
    return {};
}

QString KXCoreTextFontDescriptor::smallCapsFontNameforFontFamily(const QString& family, bool bold,
                                                                 bool italic) {
    return tableValue(
        kSmallCapsKeyFormat.arg(family, QString::number(int(bold)), QString::number(int(italic))));
}

void KXCoreTextFontDescriptor::clearFontCache() {
    FontState& state = fontState();
    const std::lock_guard lock(state.cacheLock);
    state.cache.clear();
    // Threads check this number at their next request and empty their memos then, so a thread that
    // asks for no fonts keeps its old ones alive until it does.
    state.cacheGeneration.fetch_add(1, std::memory_order_release);
}

// Holds tableLock throughout, so it writes the table directly: setTableValue would try to take the
// same lock again. Everything added since the installed fonts were entered is dropped. When the
// user has chosen a family, the names are ignored.
void KXCoreTextFontDescriptor::resetFontNameMapWithNames(const std::optional<QStringList>& names) {
    FontState& state = fontState();
    const std::lock_guard lock(state.tableLock);
    state.overrideList = readOverrideList();
    state.overrideTable = state.availableTable;
    state.tableGeneration.fetch_add(1, std::memory_order_release);
    if (!platform::UserDefaults::standard().stringForKey(kChosenFamilyDefaultsKey).isEmpty() ||
        !names) {
        return;
    }
    for (const QString& name : *names) {
        for (const QString& family : state.overrideList.value(name)) {
            // A listed name serves all four styles of each family it replaces, so a name with two
            // families writes eight entries. A later name in the list wins over an earlier one for
            // the same family.
            for (const bool bold : {false, true}) {
                for (const bool italic : {false, true}) {
                    state.overrideTable.insert(overrideKey(family, bold, italic), name);
                    state.tableGeneration.fetch_add(1, std::memory_order_release);
                }
            }
        }
    }
}

// Works only on its arguments and takes no lock. Of several faces with the same family and style,
// the shortest name wins as the likely plain one: "Foo" beats "Foo-Book", and between "Foo-Book"
// and "Foo-Thin", equally long, the first in the list stays. Keys already in the existing table
// and faces without a name are skipped.
QHash<QString, QString> KXCoreTextFontDescriptor::overrideEntriesForInstalledFonts(
    const QList<KXCoreTextFontDescriptor>& descriptors, const QHash<QString, QString>& existing) {
    QHash<QString, QString> entries;
    for (const KXCoreTextFontDescriptor& descriptor : descriptors) {
        const QString key =
            overrideKey(descriptor.fontFamily(), descriptor.boldTrait(), descriptor.italicTrait());
        if (existing.contains(key) || descriptor.fontName().isEmpty()) {
            continue;
        }
        const auto stored = entries.constFind(key);
        if (stored == entries.constEnd() || descriptor.fontName().size() < stored->size()) {
            entries.insert(key, descriptor.fontName());
        }
    }
    return entries;
}

// Returns once the installed fonts are in the tables, loading them on the calling thread if the
// background job has not begun. Lookups that must see installed families call this first.
void KXCoreTextFontDescriptor::waitForInstalledFonts() {
    ensureInstalledFonts(fontState());
}
