// Pages set by the layout engine and drawn through the text content view in keeping mode, for
// judging the reader's typography: Chinese text (punctuation pulled into justified lines,
// closing quotes kept with their word), English with hyphenation, a table with ruled cells, and
// a picture floated left with text flowing beside it.

#include "epub/layout/KXAttributedTextContentView.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXTextBlock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/text/RunDelegate.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/views/View.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <memory>

namespace layoutframesamplesentry {

namespace {

// Room in the line for the attachment, sized from it.
std::shared_ptr<const platform::RunDelegate>
attachmentRunDelegate(const std::shared_ptr<KXTextAttachment>& attachment) {
    // The closures hold the attachment by shared pointer, so it lives as long as the delegate
    // does, and they ask it for its measures at each call. Nothing is copied here, so a size set
    // on the attachment later still counts.
    return std::make_shared<const platform::RunDelegate>(
        [attachment] { return attachment->ascentForLayout(); },
        [attachment] { return attachment->descentForLayout(); },
        [attachment] { return attachment->displaySize().width(); });
}

namespace names = platform::TextAttributeName;

// Lengths are in view units, not pixels: renderPage scales its painter, so 20 covers 40 pixels on
// a device with scale 2.
constexpr double kPageMargin = 20;
constexpr double kBodySize = 17;
constexpr double kHeadingSize = 22;
const QColor kInk(34, 34, 34);
const QColor kPaper(251, 248, 240);

// The line-height and paragraph-spacing factors: the frame's own spacing, unscaled.
constexpr KXLineMarginScale kReaderScale{1.0, 1.0};

// A name that yields no font falls back to the system font at the same size. The page is still
// drawn then, but in another typeface, so check the installed fonts before judging the typography.
platform::Font fontNamed(const char* name, double size) {
    return platform::Font::withName(QString::fromLatin1(name), size)
        .value_or(*platform::Font::systemFont(size));
}

// The indent is an absolute length that the caller works out from its font size, and it applies to
// the first line of each paragraph only.
platform::AttributeMap bodyAttributes(const platform::Font& font,
                                      platform::ParagraphAlignment alignment,
                                      double firstLineIndent) {
    platform::ParagraphStyle style;
    style.alignment = alignment;
    style.firstLineHeadIndent = firstLineIndent;
    style.paragraphSpacing = 8;
    return {{names::font, font}, {names::foregroundColor, kInk}, {names::paragraphStyle, style}};
}

platform::AttributeMap headingAttributes(const platform::Font& font) {
    platform::ParagraphStyle style;
    style.alignment = platform::ParagraphAlignment::Center;
    style.paragraphSpacing = 14;
    return {{names::font, font}, {names::foregroundColor, kInk}, {names::paragraphStyle, style}};
}

// The map is taken by value, so the caller's attributes stay as they were and can serve for text
// outside the blocks. The list runs from the outer block to the inner one, as in table, then cell.
platform::AttributeMap withBlocks(platform::AttributeMap attributes,
                                  const std::vector<std::shared_ptr<KXTextBlock>>& blocks) {
    attributes[KXHTMLElement::kTextBlocksKey] = platform::makeSharedObjectList(blocks);
    return attributes;
}

// Lets the frame draw every block's own background and borders.
class BlockDrawingDelegate : public KXAttributedTextContentViewDelegate {
public:
    // The mask names the one callback overridden below; a further override needs its own flag here
    // too.
    unsigned answeredCalls() const override { return AnswersShouldDrawBackgroundForTextBlock; }
    std::optional<bool> attributedTextContentViewShouldDrawBackgroundForTextBlock(
        KXAttributedTextContentView*, const std::shared_ptr<KXTextBlock>&, const QRectF&, QPainter*,
        KXCoreTextLayoutFrame&) override {
        return true;
    }
};

// The page: a screen-sized content view with page margins below the status bar.
QImage renderPage(const platform::AttributedString& string) {
    const platform::DeviceProfile device = platform::DeviceProfile::current();
    const QSizeF screen = device.screenSize();
    platform::View page(QRectF(QPointF(0, 0), screen));
    page.setBackgroundColor(kPaper);
    auto* content = new KXAttributedTextContentView(QRectF(QPointF(0, 0), screen));
    page.addSubview(content);
    // Declared after the page, so it is destroyed before the page and the content view, which is
    // why it is detached at the end.
    BlockDrawingDelegate delegate;
    content->setDelegate(&delegate);
    content->setBackgroundColor(kPaper);
    content->setMScale(kReaderScale);
    // The top inset comes first and adds the status bar: a bar 24 high gives 24 + 20 = 44, while
    // the other three sides keep 20.
    content->setEdgeInsets(platform::EdgeInsets(device.statusBarHeight() + kPageMargin, kPageMargin,
                                                kPageMargin, kPageMargin));
    content->setAttributedString(string);
    // No window shows this page and no event loop runs here, so layout is requested directly. It
    // comes after the insets, scale and string, which it depends on.
    content->layoutIfNeeded();

    // The image is sized in device pixels, rounded to whole numbers: a 320 by 480 screen at scale
    // 2 gives 640 by 960.
    QImage image((screen * device.scale()).toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is filled before anything is blended onto it.
    image.fill(kPaper);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The same factor as in the image size, so that views drawing in view units fill the whole
    // image.
    painter.scale(device.scale(), device.scale());
    page.render(painter);
    // The view holds a plain pointer to a local object, so it is cleared before that object goes
    // out of scope.
    content->setDelegate(nullptr);
    return image;
}

QImage chinesePage() {
    const platform::Font body = fontNamed("NotoSerifCJKsc-Regular", kBodySize);
    const platform::Font heading = fontNamed("NotoSerifCJKsc-Bold", kHeadingSize);
    platform::AttributedString string(QStringLiteral("第一章　雨夜\n"), headingAttributes(heading));
    // A full-width character is one em wide, so 2 * 17 = 34 indents the first line by two
    // characters.
    const auto attributes =
        bodyAttributes(body, platform::ParagraphAlignment::Justified, 2 * kBodySize);
    const char* const paragraphs[] = {
        "那天夜里下着小雨，街上几乎没有行人。她撑着一把旧伞，沿着河边慢慢地走，心里想着白天"
        "在书店里读到的那一段话：“人总要在某个时刻，学会与自己的影子相处。”她并不完全明白，"
        "却觉得这句话说中了什么。",
        "走到桥头的时候，雨忽然大了起来。她停下脚步，看见桥下的水面上浮着一层薄薄的雾，远处"
        "的灯光被雾气晕开，像是谁在纸上轻轻点了几滴墨。她想起小时候，外婆常说：“下雨天，"
        "最适合读书。”于是她笑了，转身往家里走去。",
        "回到家，她泡了一壶茶，把书摊在桌上，一页一页地翻。窗外的雨声时紧时慢，屋里却很"
        "安静，只有纸页翻动的声音，和偶尔传来的、远处火车的汽笛声。她读得很慢，有时候一句话"
        "要反复读上好几遍，才肯往下看。",
        "夜深了，茶也凉了。她合上书，关了灯，躺在床上听雨。雨还在下，可她的心里却像是晴了"
        "一样，明亮、安稳，又有一点说不出的欢喜。",
    };
    for (const char* paragraph : paragraphs) {
        // The newline ends the paragraph and carries the same attributes as its text. Without it
        // the four samples would run together as one paragraph.
        string.append(QString::fromUtf8(paragraph) + QLatin1Char('\n'), attributes);
    }
    return renderPage(string);
}

// Nothing here switches hyphenation on: the page supplies justified text with long words and
// leaves the breaking to the layout engine.
QImage englishPage() {
    const platform::Font body = fontNamed("DejaVuSerif", kBodySize);
    const platform::Font heading = fontNamed("DejaVuSerif-Bold", kHeadingSize);
    platform::AttributedString string(QStringLiteral("Chapter One\n"), headingAttributes(heading));
    const auto attributes = bodyAttributes(body, platform::ParagraphAlignment::Justified, 24);
    const char* const paragraphs[] = {
        "The correspondence between the two households had become, over the years, an "
        "extraordinarily complicated institution: letters crossed in the post, replies "
        "contradicted questions that had never been asked, and misunderstandings accumulated "
        "with a regularity that bordered on the deliberate.",
        "Nevertheless, nobody in either family would have considered abandoning it. The "
        "letters were read aloud after dinner, annotated in the margins, and filed in "
        "chronological order in a cabinet whose drawers were labelled with characteristic "
        "thoroughness by an aunt who distrusted improvisation.",
        "It was therefore with considerable astonishment that Eleanor discovered, one wet "
        "Tuesday in November, an envelope addressed in an unfamiliar hand, bearing a stamp "
        "from a country she could not immediately identify.",
    };
    for (const char* paragraph : paragraphs) {
        string.append(QString::fromUtf8(paragraph) + QLatin1Char('\n'), attributes);
    }
    return renderPage(string);
}

QImage tablePage() {
    const platform::Font body = fontNamed("DejaVuSans", 15);
    const platform::Font heading = fontNamed("DejaVuSans-Bold", kHeadingSize);
    platform::AttributedString string(QStringLiteral("Reading log\n"), headingAttributes(heading));
    const auto text = bodyAttributes(body, platform::ParagraphAlignment::Left, 0);
    string.append(QStringLiteral("Pages read in the first week, by day and by book. Columns "
                                 "without a given width share the page equally.\n"),
                  text);
    // One table block is shared by all twelve cells. Being the same object in each cell's block
    // list is what ties them together, so it must be created outside the loops.
    auto table = std::make_shared<KXTextBlock>();
    const char* const cells[4][3] = {
        {"Day", "Book", "Pages"},
        {"Monday", "The Long Winter", "42"},
        {"Tuesday", "Letters from a Distant Shore", "18"},
        {"Wednesday", "The Long Winter", "57"},
    };
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Each cell needs a block of its own, as it stands for one box inside the shared
            // table.
            auto cell = std::make_shared<KXTextBlock>();
            cell->setBorder(platform::EdgeInsets(1, 1, 1, 1));
            // Widths without a style: the row grid rules the cells, not their own boxes.
            cell->setPadding(platform::EdgeInsets(2, 4, 2, 4));
            auto attributes = withBlocks(text, {table, cell});
            // The point holds the row in x and the column in y, both from zero: "Book" is at (0,
            // 1) and "57" at (3, 2).
            attributes[kKXTableCellPositionAttribute] = QPointF(row, column);
            if (row == 0) {
                // This replaces the font in this cell's copy only; the shared body attributes keep
                // the regular face.
                attributes[names::font] = fontNamed("DejaVuSans-Bold", 15);
            }
            // Each cell is a paragraph of its own, appended row by row: "Day", "Book", "Pages",
            // then "Monday".
            string.append(QString::fromUtf8(cells[row][column]) + QLatin1Char('\n'), attributes);
        }
    }
    // Plain body attributes carry no blocks, which is what takes this paragraph out of the table.
    string.append(QStringLiteral("The text after the table starts below its last row.\n"), text);
    return renderPage(string);
}

QImage floatPage() {
    const platform::Font body = fontNamed("DejaVuSerif", 16);
    const platform::Font heading = fontNamed("DejaVuSerif-Bold", kHeadingSize);
    platform::AttributedString string(QStringLiteral("A floated picture\n"),
                                      headingAttributes(heading));
    auto floating = std::make_shared<KXTextBlock>();
    floating->setFloatStyle(KXTextBlock::FloatLeft);
    // With the right margin of 10, the box takes 100 + 10 = 110 units from the lines beside it.
    floating->setWidthInfo(KXSizeInfo::points(100));
    floating->margin(KXTextBlock::MarginRight) = KXSizeInfo::points(10);

    // Twice the displayed 100 by 120 in each direction, so the picture keeps its proportions and
    // has two pixels per view unit.
    QImage picture(200, 240, QImage::Format_ARGB32_Premultiplied);
    {
        // The inner scope ends the painter before the picture is handed to the attachment, so the
        // drawing is finished by then.
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 200, 240);
        gradient.setColorAt(0, QColor(90, 140, 200));
        gradient.setColorAt(1, QColor(30, 60, 110));
        // The opaque gradient covers the whole rectangle, so none of the uninitialised pixels
        // remain.
        painter.fillRect(picture.rect(), gradient);
        painter.setBrush(QColor(250, 230, 150));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(140, 60), 28, 28);
    }
    auto image = std::make_shared<KXTextAttachment>();
    image->setContents(picture);
    image->setOriginalSize(QSizeF(100, 120));
    const auto floated =
        withBlocks(bodyAttributes(body, platform::ParagraphAlignment::Left, 0), {floating});
    // A separate copy, because the newline after the picture needs the float block but must not
    // carry the attachment or its run delegate.
    auto pictureAttributes = floated;
    pictureAttributes[names::attachment] = image;
    pictureAttributes[names::runDelegate] = attachmentRunDelegate(image);
    // U+FFFC, the object replacement character, stands for the picture in the text; the run
    // delegate supplies the ascent, descent and width of its place.
    string.append(QString(QChar(0xFFFC)), pictureAttributes);
    // This closes the floated paragraph inside the same block, so the text appended next starts a
    // paragraph outside the float.
    string.append(QStringLiteral("\n"), floated);

    const auto text = bodyAttributes(body, platform::ParagraphAlignment::Justified, 0);
    string.append(
        QStringLiteral("Text that follows a floated picture starts level with its top and runs "
                       "down its right side, each line narrowed by the picture's width and margin. "
                       "Once a line has passed below the picture, the lines take the full width of "
                       "the page again, as this paragraph shows when it goes on for long enough to "
                       "leave the picture behind.\n"),
        text);
    string.append(QStringLiteral("A second paragraph spans the whole measure.\n"), text);
    return renderPage(string);
}

// Objects at namespace scope in one source file are initialised in order, so the colours above are
// set before these entries are built. The page functions are passed, not called, here.
const screenshot::Entry kChinese("layout-frame-chinese",
                                 "A page of Chinese text set by the layout frame and drawn by the "
                                 "content view",
                                 chinesePage);
const screenshot::Entry kEnglish("layout-frame-english",
                                 "A page of justified English with hyphenation set by the layout "
                                 "frame",
                                 englishPage);
const screenshot::Entry kTable("layout-frame-table",
                               "A table laid out row by row with its grid, by the layout frame",
                               tablePage);
const screenshot::Entry kFloat("layout-frame-float",
                               "A picture floated left with text flowing beside and below it",
                               floatPage);

} // namespace

} // namespace layoutframesamplesentry
