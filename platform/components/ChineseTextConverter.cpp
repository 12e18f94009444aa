#include "platform/components/ChineseTextConverter.h"

// OpenCC's Segments header still derives from std::iterator.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <opencc/Config.hpp>
#include <opencc/ConversionChain.hpp>
#include <opencc/Converter.hpp>
#include <opencc/Segmentation.hpp>
#include <opencc/Segments.hpp>
#pragma GCC diagnostic pop

#include <QtCore/QStringView>

#include <map>
#include <mutex>

namespace platform {

namespace {

constexpr char kSimplifiedToTraditional[] = "s2t.json";
constexpr char kSimplifiedToTaiwan[] = "s2tw.json";
constexpr char kSimplifiedToTaiwanPhrases[] = "s2twp.json";
constexpr char kSimplifiedToHongKong[] = "s2hk.json";
constexpr char kTraditionalToSimplified[] = "t2s.json";
constexpr char kTaiwanToSimplified[] = "tw2s.json";
constexpr char kHongKongToSimplified[] = "hk2s.json";

// Letters and digits stay together so that phrases keep their context; anything else (blanks,
// punctuation, line breaks) ends a run, and no phrase spans it.
bool joinsRun(QChar c) {
    return c.isLetterOrNumber() || c.isSurrogate() || c.isMark();
}

std::optional<QString> run(const opencc::Converter& converter, QStringView text) {
    try {
        return QString::fromStdString(converter.Convert(text.toUtf8().toStdString()));
    } catch (...) {
        return std::nullopt;
    }
}

// One character (a surrogate pair counts as one) converted alone; the original when the result
// is not a single character of the same width.
QString oneForOne(const opencc::Converter& converter, QStringView character) {
    const std::optional<QString> converted = run(converter, character);
    return converted && converted->size() == character.size() ? *converted : character.toString();
}

QString characterByCharacter(const opencc::Converter& converter, QStringView text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        result += oneForOne(converter, text.mid(i, width));
        i += width;
    }
    return result;
}

// OpenCC cuts the text into phrases and converts each phrase on its own, one output segment
// per input segment; a phrase whose conversion keeps its length is taken whole (keeping
// context such as 头发 → 頭髮), any other goes one character for one.
std::optional<QString> keepingLength(const opencc::Converter& converter, QStringView text) {
    try {
        const opencc::SegmentsPtr input =
            converter.GetSegmentation()->Segment(text.toUtf8().toStdString());
        const opencc::SegmentsPtr output = converter.GetConversionChain()->Convert(input);
        if (output->Length() != input->Length()) {
            return characterByCharacter(converter, text);
        }
        QString result;
        result.reserve(text.size());
        for (size_t i = 0; i < input->Length(); ++i) {
            const QString original = QString::fromUtf8(input->At(i));
            const QString converted = QString::fromUtf8(output->At(i));
            result += converted.size() == original.size()
                          ? converted
                          : characterByCharacter(converter, original);
        }
        return result;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

struct ChineseTextConverter::Private {
    std::mutex mutex;
    // A conversion whose configuration failed to load maps to null, so it is tried once.
    std::map<Conversion, opencc::ConverterPtr> converters;

    // Callers hold `mutex`.
    const opencc::Converter* converter(Conversion conversion) {
        auto found = converters.find(conversion);
        if (found == converters.end()) {
            opencc::ConverterPtr made;
            try {
                opencc::Config config;
                made = config.NewFromFile(configurationName(conversion).toStdString());
            } catch (...) {
                // OpenCC reports a missing or broken dictionary by throwing.
            }
            found = converters.emplace(conversion, std::move(made)).first;
        }
        return found->second.get();
    }
};

ChineseTextConverter& ChineseTextConverter::sharedInstance() {
    static ChineseTextConverter instance;
    return instance;
}

ChineseTextConverter::ChineseTextConverter()
    : d_(std::make_unique<Private>()) {}

ChineseTextConverter::~ChineseTextConverter() = default;

QString ChineseTextConverter::configurationName(Conversion conversion) {
    switch (conversion) {
    case Conversion::SimplifiedToTraditional:
        return QString::fromLatin1(kSimplifiedToTraditional);
    case Conversion::SimplifiedToTaiwan:
        return QString::fromLatin1(kSimplifiedToTaiwan);
    case Conversion::SimplifiedToTaiwanPhrases:
        return QString::fromLatin1(kSimplifiedToTaiwanPhrases);
    case Conversion::SimplifiedToHongKong:
        return QString::fromLatin1(kSimplifiedToHongKong);
    case Conversion::TraditionalToSimplified:
        return QString::fromLatin1(kTraditionalToSimplified);
    case Conversion::TaiwanToSimplified:
        return QString::fromLatin1(kTaiwanToSimplified);
    case Conversion::HongKongToSimplified:
        return QString::fromLatin1(kHongKongToSimplified);
    }
    return {};
}

bool ChineseTextConverter::isAvailable(Conversion conversion) {
    const std::lock_guard lock(d_->mutex);
    return d_->converter(conversion) != nullptr;
}

std::optional<QString> ChineseTextConverter::convert(const QString& text, Conversion conversion) {
    const std::lock_guard lock(d_->mutex);
    const opencc::Converter* converter = d_->converter(conversion);
    if (!converter) {
        return std::nullopt;
    }
    if (text.isEmpty()) {
        return text;
    }
    return run(*converter, text);
}

bool ChineseTextConverter::convertInPlace(QString& text, Conversion conversion) {
    const std::lock_guard lock(d_->mutex);
    const opencc::Converter* converter = d_->converter(conversion);
    if (!converter) {
        return false;
    }
    if (text.isEmpty()) {
        return true;
    }
    // Each run of letters is cut into phrases on its own, so a phrase whose length changes
    // only costs its own context, not that of the whole text.
    QString result;
    result.reserve(text.size());
    for (qsizetype start = 0; start < text.size();) {
        if (!joinsRun(text[start])) {
            result += text[start];
            ++start;
            continue;
        }
        qsizetype end = start;
        while (end < text.size() && joinsRun(text[end])) {
            ++end;
        }
        const QStringView letters = QStringView(text).mid(start, end - start);
        const std::optional<QString> converted = keepingLength(*converter, letters);
        // The segments cover the run exactly; should they ever not, the run stays as it was
        // rather than shifting every range laid over the text.
        result +=
            converted && converted->size() == letters.size() ? *converted : letters.toString();
        start = end;
    }
    text = std::move(result);
    return true;
}

} // namespace platform
