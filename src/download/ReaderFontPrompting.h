#pragma once
// The font banner's choice of fonts: a family a book asks for that one of the built-in fonts
// serves, while that font is neither registered, downloaded nor under way. Installed at start
// in place of the one that proposes nothing. Main thread only.

#include "controller/bookshelf/read/FontDownloadPrompting.h"

class ReaderFontPrompting : public FontDownloadPrompting {
public:
    // The built-in font that serves a family (compared in lower case), if any.
    static std::optional<qint64> fontIdForFamily(const QString& family);

    std::optional<ReaderFont> needToDownloadFont(const QString& family) override;
};
