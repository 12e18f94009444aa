#pragma once
// Finds faces: matching descriptors (with attributes that must hold exactly), faces by
// PostScript name, the installed and registered faces, the system font, and fallback faces
// for characters a font lacks. System faces come from a private fontconfig configuration, so
// the process's own fontconfig state (Qt's) is never touched. Safe from any thread.

#include "platform/text/Font.h"
#include "platform/text/FontDescriptor.h"
#include "platform/text/FontFace.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace platform {

class FontMatcher {
public:
    // The family of the system font.
    static const QString& systemFontFamily();

    // The concrete descriptor that best fits `descriptor`, or nothing.
    // A family or PostScript name, when given, always binds: a family that is neither installed
    // nor registered matches nothing (no substitute is offered). Traits and features rank the
    // candidates; the ones named in `mandatory` must hold exactly: every asked-for trait bit
    // (bold, italic, monospace, condensed, expanded, the style class) equals the face's, and
    // every asked-for feature is offered. Registered faces rank before installed ones.
    static std::optional<FontDescriptor> matchingDescriptor(const FontDescriptor& descriptor,
                                                            unsigned mandatory = 0);
    // All descriptors that fit (same rules), best first.
    static QList<FontDescriptor> matchingDescriptors(const FontDescriptor& descriptor,
                                                     unsigned mandatory = 0);

    // The face a concrete descriptor names (its file and index, or its registered face).
    static std::shared_ptr<const FontFace> faceFor(const FontDescriptor& concrete);
    // The face with a PostScript name (or full name), registered faces first.
    static std::shared_ptr<const FontFace> faceNamed(const QString& postScriptName);

    // Every face: registered ones (in registration order) and installed ones.
    static QList<FontDescriptor> availableFaces();
    // Every family name of availableFaces(), distinct, sorted.
    static QList<QString> familyNames();

    // The system font face, regular or bold.
    static std::shared_ptr<const FontFace> systemFace(bool bold = false);

    // The installed face fontconfig prefers for Latin sans-serif text, regular or bold: where
    // the CJK system face draws a symbol full-width (list bullets), this face has the narrow
    // Western form. Null when no face can be loaded.
    static std::shared_ptr<const FontFace> latinFace(bool bold = false);
    // The first face in fontconfig's order for Latin sans-serif text that covers `codePoint`
    // (latinFace itself when it does): symbols the preferred Latin face lacks come from the next
    // Latin face, not from the CJK face. Null when none covers it.
    static std::shared_ptr<const FontFace> latinFaceCovering(char32_t codePoint, bool bold = false);

    // The installed face fontconfig's aliases give for a family that is not installed, for
    // Latin text: a metric-compatible face where one is installed ("Times New Roman" to
    // Liberation Serif), else a face of the same kind (serif, sans-serif, monospace); the
    // generic families themselves too; a Mincho family ("ＭＳ 明朝") the serif CJK face. Null when
    // nothing loads.
    static std::shared_ptr<const FontFace> substituteFace(const QString& family, bool bold = false,
                                                          bool italic = false);
    // The same for Chinese text, whatever the family's name is written in: a family that is not
    // installed ("Heiti SC") ends at the installed CJK face fontconfig prefers for it. Null
    // when nothing loads.
    static std::shared_ptr<const FontFace> chineseSubstituteFace(const QString& family,
                                                                 bool bold = false);

    // A face that covers `codePoint` for text set in `base`: `base` itself when it covers it,
    // else the closest installed face by fontconfig's order for `base`'s family, kind and style
    // (Chinese preferred for Han; a serif or Mincho face takes serif faces first, so its Han
    // letters come from the serif CJK face), else any installed face that covers it, else
    // nothing. Only
    // installed faces serve as fallbacks, not registered ones. Answers are cached per base face;
    // they never depend on what was asked before.
    static std::shared_ptr<const FontFace> fallbackFace(const std::shared_ptr<const FontFace>& base,
                                                        char32_t codePoint);
    // The same as a font of `base`'s size, shear and features.
    static std::optional<Font> fallbackFont(const Font& base, char32_t codePoint);
};

} // namespace platform
