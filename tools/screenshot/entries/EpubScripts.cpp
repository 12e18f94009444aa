// A chapter in Devanagari converted from HTML as a book's chapter is and drawn by the text
// content view: its letters come from an installed face that has the script (none of the
// reader's own faces does), with conjuncts and vowel signs shaped, not boxes.

#include "epub/layout/KXAttributedTextContentView.h"
#include "epub/layout/NSAttributedStringHTML.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/View.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace epubscriptsentry {

namespace {

// Converts a short Devanagari chapter from HTML to attributed text, lays it out in a content view
// the size of the screen and renders that view to an image. Unlike a book page it goes through no
// EPUB and no pagination, so the page shows as much of the chapter as fits. The text has to be set
// and laid out before the view is rendered.
constexpr double kMargin = 20;
const QColor kPaper(251, 248, 240);

// The last paragraph lists words with conjuncts, such as क्षत्रिय and स्त्री, where missing
// shaping shows first. The literal is read as UTF-8 bytes.
const char kChapter[] =
    "<html><head><style>"
    "h1 { text-align: center; font-size: 1.4em; }"
    "p { text-indent: 2em; margin: 0.4em 0; line-height: 1.5; }"
    "</style></head><body lang=\"hi\">"
    "<h1>पहला अध्याय</h1>"
    "<p>उस रात हल्की बारिश हो रही थी, और सड़कों पर लगभग कोई नहीं था। वह एक पुराना छाता लिए "
    "नदी के किनारे धीरे-धीरे चल रही थी और दिन में किताबों की दुकान में पढ़े गए उस वाक्य के "
    "बारे में सोच रही थी।</p>"
    "<p>पुल के पास पहुँचते ही बारिश तेज़ हो गई। उसने रुककर देखा कि पानी पर धुंध की एक पतली "
    "परत तैर रही है, और दूर की रोशनियाँ धुंध में फैलकर ऐसी लग रही हैं मानो किसी ने कागज़ पर "
    "स्याही की कुछ बूँदें टपका दी हों।</p>"
    "<p>घर लौटकर उसने चाय बनाई, किताब मेज़ पर खोली और एक-एक पन्ना पलटने लगी। खिड़की के "
    "बाहर बारिश की आवाज़ कभी तेज़ होती, कभी धीमी, पर कमरे में शांति थी।</p>"
    "<p>रात गहरी हो गई, चाय ठंडी हो गई। उसने किताब बंद की, बत्ती बुझाई और लेटकर बारिश सुनने "
    "लगी। क्षत्रिय, ज्ञान, श्रद्धा, द्वार, स्त्री — संयुक्ताक्षर भी ठीक से जुड़े हुए दिखते हैं।</p>"
    "</body></html>";

QImage devanagariPage() {
    const platform::DeviceProfile device = platform::DeviceProfile::current();
    const QSizeF screen = device.screenSize();
    const auto text = NSAttributedStringHTML::initWithHTMLData(QByteArray(kChapter));
    platform::View page(QRectF(QPointF(0, 0), screen));
    page.setBackgroundColor(kPaper);
    auto* content = new KXAttributedTextContentView(QRectF(QPointF(0, 0), screen));
    page.addSubview(content);
    content->setBackgroundColor(kPaper);
    // The top inset adds the status bar height to the margin, so the heading starts below the
    // bar's area; the other sides get the margin of 20 alone.
    content->setEdgeInsets(
        platform::EdgeInsets(device.statusBarHeight() + kMargin, kMargin, kMargin, kMargin));
    // If the conversion yields no text, an empty string is set and the image is blank paper.
    content->setAttributedString(text.value_or(platform::AttributedString()));
    content->layoutIfNeeded();

    // The pixel size and the painter's scale use the same factor, so that points and pixels agree.
    QImage image((screen * device.scale()).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(kPaper);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(device.scale(), device.scale());
    page.render(painter);
    return image;
}

const screenshot::Entry kDevanagari("epub-scripts-devanagari",
                                    "A chapter in Devanagari set in an installed face that has "
                                    "the script",
                                    devanagariPage);

} // namespace

} // namespace epubscriptsentry
