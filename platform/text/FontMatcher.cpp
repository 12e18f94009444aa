#include "platform/text/FontMatcher.h"

#include "platform/text/FontRegistry.h"

#include <QtCore/QChar>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

const char kFallbackLanguage[] = "zh-cn";
const char kLatinLanguage[] = "en";
const char kGenericSans[] = "sans-serif";
const char kGenericSerif[] = "serif";
constexpr int kRegularWeight = 400;
constexpr int kBoldWeight = 700;
// A weight from which a face counts as bold, as FontFace reads it (semibold up).
constexpr int kBoldWeightThreshold = 600;
// Scores of a mismatch when ranking candidates: bold and italic outweigh everything else.
constexpr double kStyleMismatch = 1000;
constexpr double kWidthOrPitchMismatch = 100;
constexpr double kClassMismatch = 50;
constexpr double kMissingFeature = 10;
constexpr double kWeightStep = 10;

constexpr std::uint32_t kMatchedTraitBits =
    FontTrait::Bold | FontTrait::Italic | FontTrait::Monospace | FontTrait::Condensed |
    FontTrait::Expanded | FontTrait::Vertical | FontTrait::UIOptimized;

// What matching needs to know of a face. Installed faces are described by fontconfig's cached
// list (names, weight, slant, spacing, width and coverage), so listing them opens no font
// file; a face opens on first use. Registered faces are open already.
class FaceRecord {
public:
    explicit FaceRecord(std::shared_ptr<const FontFace> face)
        : path_(face->filePath())
        , index_(face->faceIndex())
        , families_(face->allFamilyNames())
        , postScriptName_(face->postScriptName())
        , fullName_(face->fullName())
        , style_(face->styleName())
        , weight_(face->weight())
        , traits_(face->symbolicTraits())
        , face_(std::move(face)) {
        opened_.test_and_set();
    }

    // Nothing when the pattern names no file, or names an instance of a variable font.
    static std::shared_ptr<FaceRecord> fromPattern(FcPattern* pattern) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) {
            return nullptr;
        }
        FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
        // Named instances of variable fonts carry the instance in the high bits.
        if (index >> 16 != 0) {
            return nullptr;
        }
        FcBool outline = FcTrue;
        if (FcPatternGetBool(pattern, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline) {
            return nullptr;
        }
        // Only OpenType faces (TrueType or CFF outlines) can be shaped; Type 1 and other
        // formats that a system may have installed (ghostscript's fonts) are left out.
        FcChar8* format = nullptr;
        if (FcPatternGetString(pattern, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
            qstrcmp(reinterpret_cast<const char*>(format), "TrueType") != 0 &&
            qstrcmp(reinterpret_cast<const char*>(format), "CFF") != 0) {
            return nullptr;
        }
        auto record = std::shared_ptr<FaceRecord>(new FaceRecord);
        record->path_ = QFile::decodeName(reinterpret_cast<const char*>(file));
        record->index_ = index;
        // English names first: they are the ones books and settings use.
        QList<QString> others;
        FcChar8* text = nullptr;
        for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &text) == FcResultMatch; ++i) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(text));
            FcChar8* lang = nullptr;
            const bool english =
                FcPatternGetString(pattern, FC_FAMILYLANG, i, &lang) != FcResultMatch ||
                qstrcmp(reinterpret_cast<const char*>(lang), "en") == 0;
            QList<QString>& list = english ? record->families_ : others;
            if (!name.isEmpty() && !list.contains(name)) {
                list.append(name);
            }
        }
        for (const QString& name : others) {
            if (!record->families_.contains(name)) {
                record->families_.append(name);
            }
        }
        const auto stringOf = [pattern](const char* object) {
            FcChar8* value = nullptr;
            return FcPatternGetString(pattern, object, 0, &value) == FcResultMatch
                       ? QString::fromUtf8(reinterpret_cast<const char*>(value))
                       : QString();
        };
        record->postScriptName_ = stringOf(FC_POSTSCRIPT_NAME);
        record->fullName_ = stringOf(FC_FULLNAME);
        record->style_ = stringOf(FC_STYLE);
        double weight = FC_WEIGHT_REGULAR;
        FcPatternGetDouble(pattern, FC_WEIGHT, 0, &weight);
        record->weight_ = int(std::lround(FcWeightToOpenTypeDouble(weight)));
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(pattern, FC_SPACING, 0, &spacing);
        double width = FC_WIDTH_NORMAL;
        FcPatternGetDouble(pattern, FC_WIDTH, 0, &width);
        // A face whose style says bold counts as bold whatever its weight class, as its own
        // style bits (which fontconfig does not list) would say.
        if (record->weight_ >= kBoldWeightThreshold ||
            record->style_.contains(QLatin1String("Bold"), Qt::CaseInsensitive)) {
            record->traits_ |= FontTrait::Bold;
        }
        if (slant != FC_SLANT_ROMAN) {
            record->traits_ |= FontTrait::Italic;
        }
        if (spacing == FC_MONO || spacing == FC_CHARCELL) {
            record->traits_ |= FontTrait::Monospace;
        }
        if (width < FC_WIDTH_NORMAL) {
            record->traits_ |= FontTrait::Condensed;
        } else if (width > FC_WIDTH_NORMAL) {
            record->traits_ |= FontTrait::Expanded;
        }
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset) == FcResultMatch) {
            record->charset_ = FcCharSetCopy(charset);
        }
        return record;
    }

    ~FaceRecord() {
        if (charset_) {
            FcCharSetDestroy(charset_);
        }
    }
    FaceRecord(const FaceRecord&) = delete;
    FaceRecord& operator=(const FaceRecord&) = delete;

    const QString& path() const { return path_; }
    int index() const { return index_; }
    QString family() const { return families_.isEmpty() ? QString() : families_.first(); }
    const QList<QString>& families() const { return families_; }
    const QString& postScriptName() const { return postScriptName_; }
    const QString& fullName() const { return fullName_; }
    int weight() const { return weight_; }
    // Bold, italic, monospace and width bits; the style class only once the face is open.
    std::uint32_t traits() const { return traits_; }
    // The style class needs the face's OS/2 table: asking for it opens the face.
    std::uint32_t styleClass() const {
        const auto opened = face();
        return opened ? opened->symbolicTraits() & FontTrait::ClassMask : 0;
    }
    bool hasFeature(const QByteArray& tag) const {
        const auto opened = face();
        return opened && opened->hasFeature(tag);
    }
    // From fontconfig's coverage without opening the face; registered faces ask the face.
    bool covers(char32_t codePoint) const {
        if (charset_) {
            return FcCharSetHasChar(charset_, FcChar32(codePoint));
        }
        const auto opened = face();
        return opened && opened->covers(codePoint);
    }

    // The face itself, opened on the first call; null when the file cannot be loaded.
    std::shared_ptr<const FontFace> face() const {
        std::lock_guard lock(faceMutex_);
        if (!opened_.test_and_set()) {
            face_ = FontFace::fromFile(path_, index_);
        }
        return face_;
    }

    // A concrete description: the face's own once it is open, else the listed facts.
    FontDescriptor descriptor(double pointSize = 0) const {
        {
            std::lock_guard lock(faceMutex_);
            if (face_) {
                return face_->descriptor(pointSize);
            }
        }
        FontDescriptor::FaceDetails details;
        details.family = family();
        details.postScriptName = postScriptName_;
        details.style = style_;
        details.fullName = fullName_;
        details.filePath = path_;
        details.faceIndex = index_;
        details.weight = weight_;
        details.symbolicTraits = traits_;
        return FontDescriptor::forFace(details, pointSize);
    }

    // A registered face read from an installed file is that installed face (fontconfig lists
    // the canonical paths of the system's font folders, as registering a file keeps them).
    bool isSameFile(const FaceRecord& other) const {
        return !path_.isEmpty() && index_ == other.index_ && path_ == other.path_;
    }

private:
    FaceRecord() = default;

    QString path_;
    int index_ = 0;
    QList<QString> families_;
    QString postScriptName_;
    QString fullName_;
    QString style_;
    int weight_ = kRegularWeight;
    std::uint32_t traits_ = 0;
    FcCharSet* charset_ = nullptr;
    mutable std::mutex faceMutex_;
    mutable std::atomic_flag opened_;
    mutable std::shared_ptr<const FontFace> face_;
};

using Records = std::vector<std::shared_ptr<const FaceRecord>>;

// Whether a face is of the serif kind: by the style class of its OS/2 table, else by its
// family names ("Noto Serif", "MS Mincho", "ＭＳ 明朝"), which fontconfig's own lists of serif
// families may not know. Text in such a face takes its fallbacks from serif faces too (Mincho
// rather than Gothic for Japanese).
bool isSerifKind(const FontFace& face) {
    switch (FontClass(face.symbolicTraits() >> FontTrait::ClassShift)) {
    case FontClass::OldStyleSerifs:
    case FontClass::TransitionalSerifs:
    case FontClass::ModernSerifs:
    case FontClass::ClarendonSerifs:
    case FontClass::SlabSerifs:
    case FontClass::FreeformSerifs:
        return true;
    case FontClass::SansSerif:
        return false;
    default:
        break;
    }
    for (const QString& family : face.allFamilyNames()) {
        const QString name = family.toCaseFolded();
        if (name.contains(QLatin1String("sans")) || name.contains(QLatin1String("gothic")) ||
            name.contains(QStringLiteral("ゴシック"))) {
            return false;
        }
        if (name.contains(QLatin1String("serif")) || name.contains(QLatin1String("mincho")) ||
            name.contains(QStringLiteral("明朝")) || name.contains(QStringLiteral("宋体")) ||
            name.contains(QStringLiteral("明體"))) {
            return true;
        }
    }
    return false;
}

// fontconfig's fallback order for one pattern (family, kind, weight, slant) and the faces of
// its entries loaded so far. Every base face of that pattern shares it: each face a book embeds
// is a base of its own, and sorting the installed faces for each took a millisecond or more.
struct FallbackOrder {
    FcFontSet* sorted = nullptr;
    std::unordered_map<int, QList<std::shared_ptr<const FontFace>>> facesAt;
};

// The fallback order of one base face and the answers found so far (the base face itself is
// never its own fallback, so answers are the base's own).
struct FallbackChain {
    FallbackOrder* order = nullptr;
    std::unordered_map<char32_t, std::shared_ptr<const FontFace>> answers;
};

// Process-wide state: the private fontconfig configuration, the installed faces listed from it
// once, and the fallback chains. One lock guards the chains.
class MatcherState {
public:
    static MatcherState& shared() {
        static MatcherState instance;
        return instance;
    }

    std::mutex mutex;
    // latinFaceCovering's answers by code point and boldness, under the lock: they depend on
    // the installed fonts alone, and list markers ask for the same few symbols all the time.
    std::unordered_map<std::uint64_t, std::shared_ptr<const FontFace>> latinCovering;

    // matchingDescriptor's faces by what ranks them (all but the size) and faceNamed's by
    // name, for the registered faces of one registry generation: a chapter asks for its few
    // families at many sizes, and each new answer looks through every installed face.
    struct BestFaces {
        quint64 generation = 0;
        QHash<QString, std::shared_ptr<const FontFace>> faces;
    };
    std::mutex bestFacesMutex;
    BestFaces bestFaces;

    const Records& installed() {
        std::call_once(installedOnce_, [this] { listInstalled(); });
        return installed_;
    }

    FcConfig* config() {
        std::call_once(configOnce_, [this] { config_ = FcInitLoadConfigAndFonts(); });
        return config_;
    }

    // Under the lock.
    FallbackChain& chainFor(const FontFace& base) {
        FallbackChain& chain = chains_[base.id()];
        if (!chain.order) {
            chain.order = &orderFor(base);
        }
        return chain;
    }

    // preferredFace's answers by family, language, weight and slant, under the lock: the
    // configuration is loaded once and never changes, so neither do they.
    std::unordered_map<std::string, std::shared_ptr<const FontFace>> preferred;

    ~MatcherState() {
        for (auto& [key, order] : orders_) {
            if (order.sorted) {
                FcFontSetDestroy(order.sorted);
            }
        }
        installed_.clear();
        if (config_) {
            FcConfigDestroy(config_);
        }
    }

    // The faces of a fontconfig set, in its order, that load as sfnt faces.
    // The file and face index of `font`, none for a named instance of a variable font (which
    // carries the instance in the high bits of its index) or a font without a file.
    static std::optional<std::pair<QString, int>> fileOf(FcPattern* font) {
        FcChar8* file = nullptr;
        int index = 0;
        if (!font || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
            return std::nullopt;
        }
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        if (index >> 16 != 0) {
            return std::nullopt;
        }
        return std::pair{QFile::decodeName(reinterpret_cast<const char*>(file)), index};
    }

    static QList<std::pair<QString, int>> filesOf(FcFontSet* set) {
        QList<std::pair<QString, int>> files;
        for (int i = 0; set && i < set->nfont; ++i) {
            if (auto file = fileOf(set->fonts[i])) {
                files.append(std::move(*file));
            }
        }
        return files;
    }

private:
    // Reads fontconfig's cached list: a few milliseconds, where opening every font file took a
    // hundred or more.
    void listInstalled() {
        FcConfig* fc = config();
        if (!fc) {
            return;
        }
        FcPattern* all = FcPatternCreate();
        FcObjectSet* objects =
            FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_FULLNAME,
                             FC_POSTSCRIPT_NAME, FC_WEIGHT, FC_SLANT, FC_SPACING, FC_WIDTH,
                             FC_OUTLINE, FC_CHARSET, FC_FONTFORMAT, nullptr);
        FcFontSet* set = FcFontList(fc, all, objects);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(all);
        QSet<QPair<QString, int>> listed;
        for (int i = 0; set && i < set->nfont; ++i) {
            auto record = FaceRecord::fromPattern(set->fonts[i]);
            if (!record) {
                continue;
            }
            // fontconfig may list a file twice (through two configured folders).
            const auto key = qMakePair(record->path(), record->index());
            if (listed.contains(key)) {
                continue;
            }
            listed.insert(key);
            installed_.push_back(std::move(record));
        }
        if (set) {
            FcFontSetDestroy(set);
        }
        std::stable_sort(installed_.begin(), installed_.end(), [](const auto& a, const auto& b) {
            const int family = QString::compare(a->family(), b->family());
            return family != 0 ? family < 0 : a->postScriptName() < b->postScriptName();
        });
    }

    // The fallback order of the pattern `base` sorts by, sorted when first asked for.
    FallbackOrder& orderFor(const FontFace& base) {
        const QByteArray family = base.familyName().toUtf8();
        const bool serif = isSerifKind(base);
        const bool italic = (base.symbolicTraits() & FontTrait::Italic) != 0;
        // Every part of the pattern is in the key; the family last, as it may hold anything.
        const std::string key = std::to_string(base.weight()) + (serif ? 's' : 'n') +
                                (italic ? 'i' : 'r') + family.toStdString();
        FallbackOrder& order = orders_[key];
        if (!order.sorted) {
            order.sorted = sortedFor(family, serif, base.weight(), italic);
        }
        return order;
    }

    FcFontSet* sortedFor(const QByteArray& family, bool serif, int weight, bool italic) {
        FcConfig* fc = config();
        if (!fc) {
            return nullptr;
        }
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(family.constData()));
        // The kind goes before the generic family fontconfig would add for an unknown one
        // (sans-serif), so the fallbacks of a serif face are serif faces first.
        if (serif) {
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kGenericSerif));
        }
        FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(weight));
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(kFallbackLanguage));
        FcConfigSubstitute(fc, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcFontSet* sorted = FcFontSort(fc, pattern, FcTrue, nullptr, &result);
        FcPatternDestroy(pattern);
        return sorted;
    }

    std::once_flag configOnce_;
    std::once_flag installedOnce_;
    FcConfig* config_ = nullptr;
    Records installed_;
    std::unordered_map<std::uint64_t, FallbackChain> chains_;
    // Node-based: the chains point at their orders.
    std::unordered_map<std::string, FallbackOrder> orders_;
};

bool sameText(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Registered faces first (registration order), then installed faces not registered again.
Records allFaces(bool includeRegistered = true) {
    Records faces;
    const Records& installed = MatcherState::shared().installed();
    QList<std::shared_ptr<const FontFace>> registered;
    if (includeRegistered) {
        registered = FontRegistry::shared().faces();
    }
    faces.reserve(installed.size() + std::size_t(registered.size()));
    for (auto& face : registered) {
        faces.push_back(std::make_shared<const FaceRecord>(std::move(face)));
    }
    const std::size_t registeredCount = faces.size();
    for (const auto& record : installed) {
        const bool again =
            std::any_of(faces.cbegin(), faces.cbegin() + registeredCount,
                        [&](const auto& other) { return record->isSameFile(*other); });
        if (!again) {
            faces.push_back(record);
        }
    }
    return faces;
}

bool fits(const FaceRecord& face, const FontDescriptor& wanted, unsigned mandatory) {
    if (wanted.postScriptName() && !sameText(face.postScriptName(), *wanted.postScriptName()) &&
        !sameText(face.fullName(), *wanted.postScriptName())) {
        return false;
    }
    if (wanted.familyName()) {
        const auto& families = face.families();
        if (std::none_of(families.cbegin(), families.cend(), [&](const QString& name) {
                return sameText(name, *wanted.familyName());
            })) {
            return false;
        }
    }
    if ((mandatory & FontDescriptor::Traits) && wanted.symbolicTraits()) {
        const std::uint32_t traits = *wanted.symbolicTraits();
        const std::uint32_t bits = traits & kMatchedTraitBits;
        if ((face.traits() & bits) != bits) {
            return false;
        }
        const std::uint32_t styleClass = traits & FontTrait::ClassMask;
        if (styleClass != 0 && face.styleClass() != styleClass) {
            return false;
        }
    }
    if (mandatory & FontDescriptor::Features) {
        const auto& tags = wanted.features();
        if (!std::all_of(tags.cbegin(), tags.cend(),
                         [&](const QByteArray& tag) { return face.hasFeature(tag); })) {
            return false;
        }
    }
    return true;
}

double distance(const FaceRecord& face, const FontDescriptor& wanted) {
    const std::uint32_t traits = wanted.symbolicTraits().value_or(0);
    const std::uint32_t faceTraits = face.traits();
    auto differs = [&](std::uint32_t bit) { return bool(traits & bit) != bool(faceTraits & bit); };
    double score = 0;
    for (std::uint32_t bit : {FontTrait::Bold, FontTrait::Italic}) {
        score += differs(bit) ? kStyleMismatch : 0;
    }
    for (std::uint32_t bit : {FontTrait::Monospace, FontTrait::Condensed, FontTrait::Expanded}) {
        score += differs(bit) ? kWidthOrPitchMismatch : 0;
    }
    const std::uint32_t styleClass = traits & FontTrait::ClassMask;
    if (styleClass != 0 && face.styleClass() != styleClass) {
        score += kClassMismatch;
    }
    const int targetWeight = (traits & FontTrait::Bold) ? kBoldWeight : kRegularWeight;
    score += std::abs(face.weight() - targetWeight) / kWeightStep;
    for (const QByteArray& tag : wanted.features()) {
        score += face.hasFeature(tag) ? 0 : kMissingFeature;
    }
    return score;
}

Records rankedFaces(const FontDescriptor& wanted, unsigned mandatory, bool includeRegistered) {
    std::vector<std::pair<double, std::shared_ptr<const FaceRecord>>> ranked;
    for (const auto& face : allFaces(includeRegistered)) {
        if (fits(*face, wanted, mandatory)) {
            ranked.emplace_back(distance(*face, wanted), face);
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Records faces;
    faces.reserve(ranked.size());
    for (auto& [score, face] : ranked) {
        faces.push_back(std::move(face));
    }
    return faces;
}

// What rankedFaces ranks `wanted` by: every part of it but the size, each name escaped so that
// no two descriptors share a key.
QString rankingKey(const FontDescriptor& wanted, unsigned mandatory) {
    QString key;
    const auto name = [&key](const std::optional<QString>& text) {
        if (text) {
            key += u'=';
            key += QString(*text)
                       .replace(u'\\', QStringLiteral("\\\\"))
                       .replace(u'\t', QStringLiteral("\\t"));
        }
        key += u'\t';
    };
    name(wanted.familyName());
    name(wanted.postScriptName());
    if (wanted.symbolicTraits()) {
        key += QString::number(*wanted.symbolicTraits());
    }
    key += u'\t';
    key += QString::number(mandatory);
    for (const QByteArray& tag : wanted.features()) {
        key += u'\t';
        key += QString::fromLatin1(tag);
    }
    return key;
}

// The face `find` answers for `key`, found once for the registered faces of one registry
// generation: the installed faces do not change while the process runs.
template <typename Find>
std::shared_ptr<const FontFace> rememberedFace(const QString& key, const Find& find) {
    auto& state = MatcherState::shared();
    const quint64 generation = FontRegistry::shared().generation();
    {
        const std::lock_guard lock(state.bestFacesMutex);
        if (state.bestFaces.generation == generation) {
            if (const auto found = state.bestFaces.faces.constFind(key);
                found != state.bestFaces.faces.constEnd()) {
                return found.value();
            }
        }
    }
    auto face = find();
    const std::lock_guard lock(state.bestFacesMutex);
    if (state.bestFaces.generation != generation) {
        state.bestFaces = {generation, {}};
    }
    state.bestFaces.faces.insert(key, face);
    return face;
}

// The first face of a ranked list that opens.
std::shared_ptr<const FontFace> firstOpening(const Records& records) {
    for (const auto& record : records) {
        if (auto face = record->face()) {
            return face;
        }
    }
    return nullptr;
}

// The installed face fontconfig prefers for a family (or alias, or generic family) for text in
// `language`: the first face of its sorted list that opens.
std::shared_ptr<const FontFace> preferredFace(const char* family, const char* language,
                                              bool bold = false, bool italic = false) {
    auto& state = MatcherState::shared();
    FcConfig* fc = state.config();
    if (!fc) {
        return nullptr;
    }
    // Each book asks for the families its style sheets name, and every book for the generic
    // ones: sorting the installed faces for each took a millisecond or more.
    const std::string key =
        std::string(bold ? "b" : "r") + (italic ? 'i' : 'n') + language + '\n' + family;
    {
        std::lock_guard lock(state.mutex);
        if (const auto known = state.preferred.find(key); known != state.preferred.end()) {
            return known->second;
        }
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    FcPatternAddDouble(pattern, FC_WEIGHT,
                       FcWeightFromOpenTypeDouble(bold ? kBoldWeight : kRegularWeight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The best match is the first of the sorted list: asking for it alone spares sorting every
    // installed face, which a family no book named before cost in its first chapter. The sorted
    // list is read only when the best match's file does not open.
    std::shared_ptr<const FontFace> face;
    {
        FcPattern* best = nullptr;
        {
            // fontconfig's configuration is not safe to use from many threads at once.
            std::lock_guard lock(state.mutex);
            FcConfigSubstitute(fc, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            best = FcFontMatch(fc, pattern, &result);
        }
        if (const auto file = MatcherState::fileOf(best)) {
            face = FontFace::fromFile(file->first, file->second);
        }
        if (best) {
            FcPatternDestroy(best);
        }
    }
    if (!face) {
        FcFontSet* sorted = nullptr;
        {
            std::lock_guard lock(state.mutex);
            FcResult result = FcResultNoMatch;
            sorted = FcFontSort(fc, pattern, FcFalse, nullptr, &result);
        }
        for (const auto& [path, index] : MatcherState::filesOf(sorted)) {
            if ((face = FontFace::fromFile(path, index))) {
                break;
            }
        }
        if (sorted) {
            FcFontSetDestroy(sorted);
        }
    }
    FcPatternDestroy(pattern);
    std::lock_guard lock(state.mutex);
    return state.preferred.emplace(key, std::move(face)).first->second;
}

std::shared_ptr<const FontFace> genericSansFace(const char* language = kFallbackLanguage,
                                                bool bold = false) {
    return preferredFace(kGenericSans, language, bold);
}

// The answer of the shared fallback table, found and entered under its lock.
std::shared_ptr<const FontFace> sharedFallbackFace(const std::shared_ptr<const FontFace>& base,
                                                   char32_t codePoint);

} // namespace

const QString& FontMatcher::systemFontFamily() {
    static const QString family = QStringLiteral("Noto Sans CJK SC");
    return family;
}

std::optional<FontDescriptor> FontMatcher::matchingDescriptor(const FontDescriptor& descriptor,
                                                              unsigned mandatory) {
    // The best face that opens answers with its own description.
    const auto face = rememberedFace(u'd' + rankingKey(descriptor, mandatory), [&] {
        return firstOpening(rankedFaces(descriptor, mandatory, true));
    });
    if (!face) {
        return std::nullopt;
    }
    FontDescriptor match = face->descriptor(descriptor.pointSize());
    match.setFeatures(descriptor.features());
    return match;
}

QList<FontDescriptor> FontMatcher::matchingDescriptors(const FontDescriptor& descriptor,
                                                       unsigned mandatory) {
    QList<FontDescriptor> matches;
    for (const auto& face : rankedFaces(descriptor, mandatory, true)) {
        FontDescriptor match = face->descriptor(descriptor.pointSize());
        match.setFeatures(descriptor.features());
        matches.append(std::move(match));
    }
    return matches;
}

std::shared_ptr<const FontFace> FontMatcher::faceFor(const FontDescriptor& concrete) {
    if (!concrete.isConcrete()) {
        return nullptr;
    }
    for (const auto& face : FontRegistry::shared().faces()) {
        if (face->id() == concrete.faceId()) {
            return face;
        }
    }
    if (!concrete.filePath().isEmpty()) {
        return FontFace::fromFile(concrete.filePath(), concrete.faceIndex());
    }
    return nullptr;
}

std::shared_ptr<const FontFace> FontMatcher::faceNamed(const QString& postScriptName) {
    if (postScriptName.isEmpty()) {
        return nullptr;
    }
    return rememberedFace(
        u'n' + postScriptName, [&postScriptName]() -> std::shared_ptr<const FontFace> {
            const auto faces = allFaces();
            for (const auto byFullName : {false, true}) {
                for (const auto& face : faces) {
                    if (sameText(byFullName ? face->fullName() : face->postScriptName(),
                                 postScriptName)) {
                        if (auto opened = face->face()) {
                            return opened;
                        }
                    }
                }
            }
            return nullptr;
        });
}

QList<FontDescriptor> FontMatcher::availableFaces() {
    QList<FontDescriptor> descriptors;
    for (const auto& face : allFaces()) {
        descriptors.append(face->descriptor());
    }
    return descriptors;
}

QList<QString> FontMatcher::familyNames() {
    QList<QString> names;
    for (const auto& face : allFaces()) {
        if (!face->family().isEmpty() && !names.contains(face->family())) {
            names.append(face->family());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::shared_ptr<const FontFace> FontMatcher::systemFace(bool bold) {
    static const auto faces = [] {
        std::array<std::shared_ptr<const FontFace>, 2> chosen;
        for (bool wantBold : {false, true}) {
            const auto descriptor =
                FontDescriptor::withFamily(systemFontFamily(), 0, wantBold ? FontTrait::Bold : 0);
            auto face = firstOpening(rankedFaces(descriptor, FontDescriptor::NoAttributes, false));
            chosen[wantBold] = face ? face : genericSansFace();
        }
        return chosen;
    }();
    return faces[bold];
}

std::shared_ptr<const FontFace> FontMatcher::latinFace(bool bold) {
    static const auto faces = [] {
        std::array<std::shared_ptr<const FontFace>, 2> chosen;
        for (bool wantBold : {false, true}) {
            chosen[wantBold] = genericSansFace(kLatinLanguage, wantBold);
        }
        return chosen;
    }();
    return faces[bold];
}

std::shared_ptr<const FontFace> FontMatcher::latinFaceCovering(char32_t codePoint, bool bold) {
    const auto first = latinFace(bold);
    if (first && first->covers(codePoint)) {
        return first;
    }
    auto& state = MatcherState::shared();
    FcConfig* fc = state.config();
    if (!fc) {
        return nullptr;
    }
    const std::uint64_t key = (std::uint64_t(codePoint) << 1) | (bold ? 1 : 0);
    std::lock_guard lock(state.mutex);
    if (const auto known = state.latinCovering.find(key); known != state.latinCovering.end()) {
        return known->second;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kGenericSans));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(kLatinLanguage));
    FcPatternAddDouble(pattern, FC_WEIGHT,
                       FcWeightFromOpenTypeDouble(bold ? kBoldWeight : kRegularWeight));
    std::shared_ptr<const FontFace> face;
    FcConfigSubstitute(fc, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(fc, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    for (int i = 0; !face && sorted && i < sorted->nfont; ++i) {
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
            !FcCharSetHasChar(charset, FcChar32(codePoint))) {
            continue;
        }
        FcFontSet single{1, 1, &sorted->fonts[i]};
        for (const auto& [path, index] : MatcherState::filesOf(&single)) {
            if (auto candidate = FontFace::fromFile(path, index);
                candidate && candidate->covers(codePoint)) {
                face = std::move(candidate);
            }
        }
    }
    if (sorted) {
        FcFontSetDestroy(sorted);
    }
    state.latinCovering.emplace(key, face);
    return face;
}

std::shared_ptr<const FontFace> FontMatcher::substituteFace(const QString& family, bool bold,
                                                            bool italic) {
    if (family.isEmpty()) {
        return nullptr;
    }
    // A family named in Chinese, Japanese or Korean asks for a face of that kind.
    const bool eastAsian = std::any_of(family.cbegin(), family.cend(), [](QChar c) {
        const QChar::Script script = c.script();
        return script == QChar::Script_Han || script == QChar::Script_Hiragana ||
               script == QChar::Script_Katakana || script == QChar::Script_Hangul;
    });
    // A Mincho family ("ヒラギノ明朝 ProN W3", "ＭＳ 明朝") that is not installed is a serif CJK
    // face's kind: fontconfig, not knowing the name, would answer its sans CJK face.
    const QString folded = family.toCaseFolded();
    if (folded.contains(QStringLiteral("明朝")) || folded.contains(QLatin1String("mincho"))) {
        return preferredFace(kGenericSerif, kFallbackLanguage, bold, italic);
    }
    const QByteArray name = family.toUtf8();
    return preferredFace(name.constData(), eastAsian ? kFallbackLanguage : kLatinLanguage, bold,
                         italic);
}

std::shared_ptr<const FontFace> FontMatcher::chineseSubstituteFace(const QString& family,
                                                                   bool bold) {
    if (family.isEmpty()) {
        return nullptr;
    }
    const QByteArray name = family.toUtf8();
    return preferredFace(name.constData(), kFallbackLanguage, bold);
}

std::shared_ptr<const FontFace>
FontMatcher::fallbackFace(const std::shared_ptr<const FontFace>& base, char32_t codePoint) {
    if (!base) {
        return nullptr;
    }
    if (base->covers(codePoint)) {
        return base;
    }
    // Answers never change, so each thread keeps the ones it asked for and does not wait for
    // the shared table's lock again (code points fit in 21 bits).
    thread_local std::unordered_map<std::uint64_t, std::shared_ptr<const FontFace>> memo;
    const std::uint64_t key = (base->id() << 21) | std::uint64_t(codePoint);
    if (auto known = memo.find(key); known != memo.end()) {
        return known->second;
    }
    auto answer = sharedFallbackFace(base, codePoint);
    memo.emplace(key, answer);
    return answer;
}

namespace {

std::shared_ptr<const FontFace> sharedFallbackFace(const std::shared_ptr<const FontFace>& base,
                                                   char32_t codePoint) {
    auto& state = MatcherState::shared();
    const Records& installed = state.installed();
    std::lock_guard lock(state.mutex);
    FallbackChain& chain = state.chainFor(*base);
    if (auto found = chain.answers.find(codePoint); found != chain.answers.end()) {
        return found->second;
    }
    FallbackOrder& order = *chain.order;
    const auto usable = [&](const std::shared_ptr<const FontFace>& face) {
        return face && face != base && face->covers(codePoint);
    };
    // The first face of the fallback order that covers it, whatever was asked before: the
    // answer is the same in every chapter and every order the chapters are laid out in.
    std::shared_ptr<const FontFace> answer;
    for (int i = 0; !answer && order.sorted && i < order.sorted->nfont; ++i) {
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(order.sorted->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
            !FcCharSetHasChar(charset, FcChar32(codePoint))) {
            continue;
        }
        auto loaded = order.facesAt.find(i);
        if (loaded == order.facesAt.end()) {
            QList<std::shared_ptr<const FontFace>> faces;
            FcFontSet single{1, 1, &order.sorted->fonts[i]};
            for (const auto& [path, index] : MatcherState::filesOf(&single)) {
                faces.append(FontFace::fromFile(path, index));
            }
            loaded = order.facesAt.emplace(i, std::move(faces)).first;
        }
        for (const auto& face : loaded->second) {
            if (usable(face)) {
                answer = face;
            }
        }
    }
    // Any installed face that covers it, when the sorted list leaves it out.
    for (std::size_t i = 0; !answer && i < installed.size(); ++i) {
        if (installed[i]->covers(codePoint)) {
            if (auto face = installed[i]->face(); usable(face)) {
                answer = std::move(face);
            }
        }
    }
    chain.answers.emplace(codePoint, answer);
    return answer;
}

} // namespace

std::optional<Font> FontMatcher::fallbackFont(const Font& base, char32_t codePoint) {
    auto face = fallbackFace(base.face(), codePoint);
    if (!face) {
        return std::nullopt;
    }
    Font fallback(std::move(face), base.pointSize(), base.shear(), base.featureTags());
    return base.isSyntheticBold() ? fallback.withSyntheticBold() : fallback;
}

} // namespace platform
