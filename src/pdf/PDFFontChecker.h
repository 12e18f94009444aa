#pragma once
// The PDF reader's font checker: installs the downloaded font files into the system-font table
// before a document opens, and names the fonts a book's PDF needs and the device lacks.

#include "download/FontChecker.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

struct document;

class PDFFontChecker : public FontChecker {
public:
    // Keys of a font-map dictionary (one face of the table).
    static constexpr char kIndexKey[] = "index";
    static constexpr char kFontNameKey[] = "fontname";
    static constexpr char kFontFileKey[] = "fontfile";

    using FontChecker::FontChecker;

    // Installs every face of the fonts folder into the table.
    void checkLocalFonts();
    // The whole table after registering each file of the fonts folder.
    QList<QVariantMap> fontMaps();
    // The same for the files under `directory` (searched through its sub-folders).
    static QList<QVariantMap> fontMapsWithDirectory(const QString& directory);
    // Installs the faces; a name already in the table keeps its entry.
    static void mapFontsWithMaps(const QList<QVariantMap>& maps);
    // The fonts the document uses without embedding them and the table lacks, in order of
    // first use; empty when none.
    static QStringList needFontsWithDoc(document* handle);
    // The fonts the book's PDF needs and lacks; empty when none or when it does not open.
    QStringList checkNeedFonts() override;

    // The folder downloaded fonts are unpacked into.
    static QString fontsDirectory();
};
