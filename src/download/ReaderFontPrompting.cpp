/*
 * Matches a family name from a book against a small table of lower-case names to get a built-in
 * font's id, then looks at that font's state before offering it. An offer needs a known family, a
 * font not yet registered, and a database entry that is neither downloaded nor loading. Other
 * cases give no value.
 */
#include "download/ReaderFontPrompting.h"

#include "controller/bookshelf/read/ReaderManager+FontDownload.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/RXDBManager.h"

#include <algorithm>

namespace {

// The families books name for the built-in fonts, in lower case.
struct FamilyFont {
    const char* family;
    qint64 fontId;
};
constexpr FamilyFont kFamilyFonts[] = {
    {"宋体", -1}, {"simsong", -1}, {"simsun", -1},    {"songti", -1}, {"song", -1},
    {"黑体", 1},  {"hei", 1},      {"simhei", 1},     {"heiti", 1},   {"hifont hei gb", 1},
    {"楷体", 2},  {"kaiti", 2},    {"fzkai-z03s", 2},
};

} // namespace

std::optional<qint64> ReaderFontPrompting::fontIdForFamily(const QString& family) {
    const QString lower = family.toLower();
    const auto* found = std::find_if(
        std::begin(kFamilyFonts), std::end(kFamilyFonts),
        [&](const FamilyFont& entry) { return QString::fromUtf8(entry.family) == lower; });
    if (found == std::end(kFamilyFonts)) {
        return std::nullopt;
    }
    // The id -1 is a valid result, so callers must test the optional and not the sign: "SimSun" is
    // lowered to "simsun" and gives -1.
    return found->fontId;
}

std::optional<ReaderFont> ReaderFontPrompting::needToDownloadFont(const QString& family) {
    const std::optional<qint64> fontId = fontIdForFamily(family);
    if (!fontId || ReaderManager::sharedManager().fontHasRegistered(*fontId)) {
        return std::nullopt;
    }
    const std::shared_ptr<ReaderFont> font = RXDBManager::sharedInstance().fontWithFontID(*fontId);
    if (!font || font->hasDownloaded() || ReaderFontDownloading::shared().isLoadingFont(*font)) {
        return std::nullopt;
    }
    return *font;
}
