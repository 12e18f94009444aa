#pragma once
// Simplified and traditional Chinese conversion on OpenCC: whole texts with phrase context, or
// one character for one so that ranges laid over a text keep their places.

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace platform {

class ChineseTextConverter {
public:
    // The regional form the text is converted to (or from).
    enum class Conversion {
        SimplifiedToTraditional,
        SimplifiedToTaiwan,
        // Taiwan forms with Taiwan's own words (软件 becomes 軟體).
        SimplifiedToTaiwanPhrases,
        SimplifiedToHongKong,
        TraditionalToSimplified,
        TaiwanToSimplified,
        HongKongToSimplified,
    };

    // The process's converter; OpenCC's dictionaries load on the first use of each conversion.
    static ChineseTextConverter& sharedInstance();

    ChineseTextConverter();
    ~ChineseTextConverter();
    ChineseTextConverter(const ChineseTextConverter&) = delete;
    ChineseTextConverter& operator=(const ChineseTextConverter&) = delete;

    // Whether OpenCC's configuration for the conversion could be loaded.
    bool isAvailable(Conversion conversion);

    // The converted text; nothing when OpenCC cannot serve the conversion. Phrases may change
    // the length (Taiwan's words: U盘 becomes 隨身碟).
    std::optional<QString> convert(const QString& text, Conversion conversion);

    // Converts `text` in place keeping its length in UTF-16 units and every character's place:
    // a phrase whose conversion keeps its length is taken whole, any other goes character by
    // character, and a character that would not map to exactly one of the same width stays as
    // it was. False (text untouched) when OpenCC cannot serve the conversion.
    bool convertInPlace(QString& text, Conversion conversion);

    // The OpenCC configuration file behind a conversion (for example "s2hk.json").
    static QString configurationName(Conversion conversion);

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace platform
