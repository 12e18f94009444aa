#pragma once
// The fonts the layout engine can use: the installed (and registered) faces as descriptors,
// matching by family prefix and traits, and a book's @font-face fonts registered for the
// process while the book is open. Safe from any thread.

#include "epub/layout/CGFontObj.h"
#include "epub/layout/KXCoreTextFontDescriptor.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>

#include <memory>
#include <mutex>
#include <optional>

class KXCoreTextFontCollection {
public:
    static KXCoreTextFontCollection& availableFontsCollection();

    KXCoreTextFontCollection() = default;
    KXCoreTextFontCollection(const KXCoreTextFontCollection&) = delete;
    KXCoreTextFontCollection& operator=(const KXCoreTextFontCollection&) = delete;

    // One descriptor per face, made on first use.
    QList<KXCoreTextFontDescriptor> fontDescriptors();
    // The distinct families of fontDescriptors(), sorted.
    QStringList fontFamilyNames();
    // The first face whose family begins with the requested one (ignoring case and
    // diacritics) with equal bold and italic traits, at the requested size; cached.
    std::optional<KXCoreTextFontDescriptor>
    matchingFontDescriptorForFontDescriptor(const KXCoreTextFontDescriptor& descriptor);

    // What a CSS "font-family" list comes to: the first family of the list that exists (a
    // book's @font-face family or an installed one) or that fontconfig's aliases give a
    // stand-in for (a metric-compatible face such as Liberation Serif for Times New Roman, or a
    // face of its kind) wins; a generic family (serif, sans-serif, monospace ...) and, when
    // nothing of the list is there, its first family become the installed family fontconfig
    // gives for it, never the system's CJK face for Latin text.
    struct CSSFontFamily {
        QString family;         // empty for an empty list
        bool monospace = false; // the generic monospace family was chosen
    };
    CSSFontFamily fontFamilyForCSSFontFamilyList(const QString& value);
    // True when a book face or an installed face has the family.
    bool hasFamily(const QString& family);
    // The installed family fontconfig's aliases give for a family (a generic one, or one that
    // is not installed): "Times New Roman" becomes a metric-compatible serif where one is
    // installed, a serif otherwise; the family itself when nothing loads. Found once per
    // process for each family, as it depends on the installed fonts alone.
    QString installedFamilyFor(const QString& family);
    // Finds the installed families of the generic families and of a family no system has, which
    // every book's style sheets come to, so the first chapter need not.
    void findGenericFamilies();

    // Registers the TrueType, OpenType, WOFF and WOFF2 fonts of @font-face blocks (their first
    // "src" URL, resolved against `baseURL`, a local file) and enters them in the override table:
    // under the block's family with its bold and italic flags when it gives a weight or style, else
    // the font's real family as the CSS-family entry when it differs. With `rootPath` (the
    // unpacked book) given, only files inside it are read.
    void loadLocalFonts(const QVariantList& fontFaceBlocks, const QUrl& baseURL,
                        const QString& rootPath = QString());
    // Unregisters the fonts loaded; the table entries stay until the next reset.
    void unloadLocalFonts();
    // The fonts loaded and not yet unloaded.
    QList<std::shared_ptr<CGFontObj>> loadedFonts() const;

private:
    mutable std::mutex lock_;
    std::optional<QList<KXCoreTextFontDescriptor>> fontDescriptors_;
    QHash<QString, std::optional<KXCoreTextFontDescriptor>> fontMatchCache_;
    QList<std::shared_ptr<CGFontObj>> loadedFonts_;
    // Answers of fontFamilyForCSSFontFamilyList, until the book's fonts change.
    QHash<QString, CSSFontFamily> cssFamilies_;
    quint64 cssFamiliesGeneration_ = 0;
    // Answers of installedFamilyFor; its lock is held while one is found, as fontconfig
    // answers one caller at a time anyway.
    std::mutex standInLock_;
    QHash<QString, QString> standIns_;
};
