// Feeds random bytes to the styled-text builder as a chapter: the HTML parser, every element
// and tag handler, box sizes and image fitting, with the options a chapter is converted with.

#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "epub/layout/KXHTMLAttributedStringBuilder.h"
#include "epub/layout/KXHTMLAttributedStringBuilderBoxSizes.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/NSAttributedStringHTML.h"
#include "platform/core/EdgeInsets.h"

#include <QtCore/QByteArray>
#include <QtCore/QSizeF>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <cstddef>
#include <cstdint>

namespace {

const QVariantMap& chapterOptions() {
    static const QVariantMap options{
        {KXTextAttachment::kBaseURLDocumentOption,
         QUrl::fromLocalFile(QStringLiteral("/nonexistent/book/Text/chapter.xhtml"))},
        {KXHTMLAttributedStringBuilderBoxSizes::kScreenFrameSizeOption, QSizeF(375, 667)},
        {KXHTMLAttributedStringBuilderBoxSizes::kScreenContentEdgeSizeOption,
         QVariant::fromValue(platform::EdgeInsets{40, 20, 40, 20})},
        {KXTextAttachment::kMaxImageSizeOption, QSizeF(335, 587)},
        {KXHTMLAttributedStringBuilder::kRXFootnoteClassNameOption,
         QStringLiteral("rx-footnote-link")},
        {KXHTMLAttributedStringBuilder::kForceElementSpacingValueOption, true},
        {KXHTMLAttributedStringBuilder::kForceRemoveBlankParagraphOption, false},
        {KXHTMLAttributedStringBuilder::kDefaultFontFamilyOption, QStringLiteral("HelveticaNeue")},
    };
    return options;
}

} // namespace

// The conversion reads the app's preferences: an empty home of the run's own keeps a finding
// from depending on the settings of whoever runs the target. The installed fonts load in the
// background once per process; without an application object nothing waits for that at exit,
// so the harness lets it finish first.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const QTemporaryDir home;
    qputenv("ZOZURU_HOME", home.path().toUtf8());
    KXCoreTextFontDescriptor::waitForInstalledFonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray html(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto text = NSAttributedStringHTML::initWithHTMLData(html, chapterOptions());
    if (text && !text->isEmpty()) {
        // Reading every run back walks the attribute storage the conversion built.
        text->enumerateAttributes({0, text->length()},
                                  [](const platform::AttributeMap&, platform::TextRange, bool&) {});
    }
    return 0;
}
