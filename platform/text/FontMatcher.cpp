#include "platform/text/FontMatcher.h"

#include "platform/text/FontRegistry.h"

#include <QtCore/QFile>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

const char kFallbackLanguage[] = "zh-cn";
const char kLatinLanguage[] = "en";
const char kGenericSans[] = "sans-serif";
constexpr int kRegularWeight = 400;
constexpr int kBoldWeight = 700;
// Scores of a mismatch when ranking candidates: bold and italic outweigh everything else.
constexpr double kStyleMismatch = 1000;
constexpr double kWidthOrPitchMismatch = 100;
constexpr double kClassMismatch = 50;
constexpr double kMissingFeature = 10;
constexpr double kWeightStep = 10;

constexpr std::uint32_t kMatchedTraitBits =
    FontTrait::Bold | FontTrait::Italic | FontTrait::Monospace | FontTrait::Condensed |
    FontTrait::Expanded | FontTrait::Vertical | FontTrait::UIOptimized;

// The fallback order of one base face and the answers found so far.
struct FallbackChain {
    FcFontSet* sorted = nullptr;
    std::unordered_map<char32_t, std::shared_ptr<const FontFace>> answers;
};

// Process-wide state: the private fontconfig configuration, the installed faces read from it
// once, and the fallback chains. One lock guards all of it.
class MatcherState {
public:
    static MatcherState& shared() {
        static MatcherState instance;
        return instance;
    }

    std::mutex mutex;

    const QList<std::shared_ptr<const FontFace>>& installed() {
        std::call_once(installedOnce_, [this] { loadInstalled(); });
        return installed_;
    }

    FcConfig* config() {
        std::call_once(configOnce_, [this] { config_ = FcInitLoadConfigAndFonts(); });
        return config_;
    }

    FallbackChain& chainFor(const FontFace& base) {
        FallbackChain& chain = chains_[base.id()];
        if (!chain.sorted) {
            chain.sorted = sortedFor(base);
        }
        return chain;
    }

    ~MatcherState() {
        for (auto& [id, chain] : chains_) {
            if (chain.sorted) {
                FcFontSetDestroy(chain.sorted);
            }
        }
        if (config_) {
            FcConfigDestroy(config_);
        }
    }

    // The faces of a fontconfig set, in its order, that load as sfnt faces.
    static QList<std::pair<QString, int>> filesOf(FcFontSet* set) {
        QList<std::pair<QString, int>> files;
        for (int i = 0; set && i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) {
                continue;
            }
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            // Named instances of variable fonts carry the instance in the high bits.
            if (index >> 16 != 0) {
                continue;
            }
            files.append({QFile::decodeName(reinterpret_cast<const char*>(file)), index});
        }
        return files;
    }

private:
    void loadInstalled() {
        FcConfig* fc = config();
        if (!fc) {
            return;
        }
        FcPattern* all = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
        FcFontSet* set = FcFontList(fc, all, objects);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(all);
        for (const auto& [path, index] : filesOf(set)) {
            if (auto face = FontFace::fromFile(path, index)) {
                installed_.append(std::move(face));
            }
        }
        if (set) {
            FcFontSetDestroy(set);
        }
        std::stable_sort(installed_.begin(), installed_.end(), [](const auto& a, const auto& b) {
            const int family = QString::compare(a->familyName(), b->familyName());
            return family != 0 ? family < 0 : a->postScriptName() < b->postScriptName();
        });
    }

    FcFontSet* sortedFor(const FontFace& base) {
        FcConfig* fc = config();
        if (!fc) {
            return nullptr;
        }
        FcPattern* pattern = FcPatternCreate();
        const QByteArray family = base.familyName().toUtf8();
        FcPatternAddString(pattern, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(family.constData()));
        FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(base.weight()));
        FcPatternAddInteger(pattern, FC_SLANT,
                            (base.symbolicTraits() & FontTrait::Italic) ? FC_SLANT_ITALIC
                                                                        : FC_SLANT_ROMAN);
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
    QList<std::shared_ptr<const FontFace>> installed_;
    std::unordered_map<std::uint64_t, FallbackChain> chains_;
};

bool sameText(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Registered faces first (registration order), then installed faces not registered again.
QList<std::shared_ptr<const FontFace>> allFaces(bool includeRegistered = true) {
    QList<std::shared_ptr<const FontFace>> faces;
    if (includeRegistered) {
        faces = FontRegistry::shared().faces();
    }
    const qsizetype registered = faces.size();
    for (const auto& face : MatcherState::shared().installed()) {
        if (!std::any_of(faces.cbegin(), faces.cbegin() + registered,
                         [&](const auto& other) { return other == face; })) {
            faces.append(face);
        }
    }
    return faces;
}

bool fits(const FontFace& face, const FontDescriptor& wanted, unsigned mandatory) {
    if (wanted.postScriptName() && !sameText(face.postScriptName(), *wanted.postScriptName()) &&
        !sameText(face.fullName(), *wanted.postScriptName())) {
        return false;
    }
    if (wanted.familyName()) {
        const auto families = face.allFamilyNames();
        if (std::none_of(families.cbegin(), families.cend(), [&](const QString& name) {
                return sameText(name, *wanted.familyName());
            })) {
            return false;
        }
    }
    if ((mandatory & FontDescriptor::Traits) && wanted.symbolicTraits()) {
        const std::uint32_t traits = *wanted.symbolicTraits();
        const std::uint32_t bits = traits & kMatchedTraitBits;
        if ((face.symbolicTraits() & bits) != bits) {
            return false;
        }
        const std::uint32_t styleClass = traits & FontTrait::ClassMask;
        if (styleClass != 0 && (face.symbolicTraits() & FontTrait::ClassMask) != styleClass) {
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

double distance(const FontFace& face, const FontDescriptor& wanted) {
    const std::uint32_t traits = wanted.symbolicTraits().value_or(0);
    const std::uint32_t faceTraits = face.symbolicTraits();
    auto differs = [&](std::uint32_t bit) { return bool(traits & bit) != bool(faceTraits & bit); };
    double score = 0;
    for (std::uint32_t bit : {FontTrait::Bold, FontTrait::Italic}) {
        score += differs(bit) ? kStyleMismatch : 0;
    }
    for (std::uint32_t bit : {FontTrait::Monospace, FontTrait::Condensed, FontTrait::Expanded}) {
        score += differs(bit) ? kWidthOrPitchMismatch : 0;
    }
    const std::uint32_t styleClass = traits & FontTrait::ClassMask;
    if (styleClass != 0 && (faceTraits & FontTrait::ClassMask) != styleClass) {
        score += kClassMismatch;
    }
    const int targetWeight = (traits & FontTrait::Bold) ? kBoldWeight : kRegularWeight;
    score += std::abs(face.weight() - targetWeight) / kWeightStep;
    for (const QByteArray& tag : wanted.features()) {
        score += face.hasFeature(tag) ? 0 : kMissingFeature;
    }
    return score;
}

QList<std::shared_ptr<const FontFace>> rankedFaces(const FontDescriptor& wanted, unsigned mandatory,
                                                   bool includeRegistered) {
    QList<std::pair<double, std::shared_ptr<const FontFace>>> ranked;
    for (const auto& face : allFaces(includeRegistered)) {
        if (fits(*face, wanted, mandatory)) {
            ranked.append({distance(*face, wanted), face});
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<std::shared_ptr<const FontFace>> faces;
    for (auto& [score, face] : ranked) {
        faces.append(std::move(face));
    }
    return faces;
}

std::shared_ptr<const FontFace> genericSansFace(const char* language = kFallbackLanguage,
                                                bool bold = false) {
    auto& state = MatcherState::shared();
    std::lock_guard lock(state.mutex);
    FcConfig* fc = state.config();
    if (!fc) {
        return nullptr;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kGenericSans));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    FcPatternAddDouble(pattern, FC_WEIGHT,
                       FcWeightFromOpenTypeDouble(bold ? kBoldWeight : kRegularWeight));
    FcConfigSubstitute(fc, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(fc, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    std::shared_ptr<const FontFace> face;
    for (const auto& [path, index] : MatcherState::filesOf(sorted)) {
        if ((face = FontFace::fromFile(path, index))) {
            break;
        }
    }
    if (sorted) {
        FcFontSetDestroy(sorted);
    }
    return face;
}

} // namespace

const QString& FontMatcher::systemFontFamily() {
    static const QString family = QStringLiteral("Noto Sans CJK SC");
    return family;
}

std::optional<FontDescriptor> FontMatcher::matchingDescriptor(const FontDescriptor& descriptor,
                                                              unsigned mandatory) {
    const auto faces = rankedFaces(descriptor, mandatory, true);
    if (faces.isEmpty()) {
        return std::nullopt;
    }
    FontDescriptor match = faces.first()->descriptor(descriptor.pointSize());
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
    const auto faces = allFaces();
    for (const auto& face : faces) {
        if (sameText(face->postScriptName(), postScriptName)) {
            return face;
        }
    }
    for (const auto& face : faces) {
        if (sameText(face->fullName(), postScriptName)) {
            return face;
        }
    }
    return nullptr;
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
        if (!face->familyName().isEmpty() && !names.contains(face->familyName())) {
            names.append(face->familyName());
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
            auto ranked = rankedFaces(descriptor, FontDescriptor::NoAttributes, false);
            chosen[wantBold] = ranked.isEmpty() ? genericSansFace() : ranked.first();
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

std::shared_ptr<const FontFace>
FontMatcher::fallbackFace(const std::shared_ptr<const FontFace>& base, char32_t codePoint) {
    if (!base) {
        return nullptr;
    }
    if (base->covers(codePoint)) {
        return base;
    }
    auto& state = MatcherState::shared();
    std::lock_guard lock(state.mutex);
    FallbackChain& chain = state.chainFor(*base);
    if (auto found = chain.answers.find(codePoint); found != chain.answers.end()) {
        return found->second;
    }
    std::shared_ptr<const FontFace> answer;
    for (int i = 0; chain.sorted && i < chain.sorted->nfont && !answer; ++i) {
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(chain.sorted->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
            !FcCharSetHasChar(charset, FcChar32(codePoint))) {
            continue;
        }
        FcFontSet single{1, 1, &chain.sorted->fonts[i]};
        for (const auto& [path, index] : MatcherState::filesOf(&single)) {
            auto face = FontFace::fromFile(path, index);
            if (face && face != base && face->covers(codePoint)) {
                answer = std::move(face);
            }
        }
    }
    chain.answers.emplace(codePoint, answer);
    return answer;
}

std::optional<Font> FontMatcher::fallbackFont(const Font& base, char32_t codePoint) {
    auto face = fallbackFace(base.face(), codePoint);
    if (!face) {
        return std::nullopt;
    }
    return Font(std::move(face), base.pointSize(), base.shear(), base.featureTags());
}

} // namespace platform
