// A page of the reader half way through a turn, the finger still down in the middle of the
// page: the slide (mode 1), the page on show drawn half off the next one under its faint
// shade with its shadow along the right edge, and the curl (mode 2), the page folded back to
// the middle. Pages of real text set by the layout engine, on the device in use.

#include "epub/layout/KXAttributedTextContentView.h"
#include "platform/core/Clock.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "src/controller/bookshelf/read/RXEpubPageViewController.h"
#include "src/controller/bookshelf/read/RXEpubSlideView.h"
#include "tests/controller/bookshelf/read/TurnPageRing.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>

#include <memory>

namespace readerturnsamplesentry {

namespace {

namespace names = platform::TextAttributeName;

// Draws a page of set text caught in the middle of a turn, once for the slide and once for the
// curl. pageText builds the text for a page number, and halfWayTurn hands it to a ring of page
// views, puts the chosen container in a window, drags a finger half the width to the left and
// takes the picture before lifting it. The manual clock is installed before anything else is built
// and removed after the views are gone, so the whole turn runs on one clock.
const QColor kInk(34, 34, 34);
const QColor kPaper(252, 250, 244);

// Decoded as UTF-8 in pageText, which takes the count from the array, so a paragraph added here
// joins the cycle without another change.
const char* const kParagraphs[] = {
    "The correspondence between the two households had become, over the years, an "
    "extraordinarily complicated institution: letters crossed in the post, replies contradicted "
    "questions that had never been asked, and misunderstandings accumulated with a regularity "
    "that bordered on the deliberate.",
    "Nevertheless, nobody in either family would have considered abandoning it. The letters were "
    "read aloud after dinner, annotated in the margins, and filed in chronological order in a "
    "cabinet whose drawers were labelled with characteristic thoroughness.",
    "It was therefore with considerable astonishment that Eleanor discovered, one wet Tuesday in "
    "November, an envelope addressed in an unfamiliar hand, bearing a stamp from a country she "
    "could not immediately identify.",
};

// The body is justified with an indented first line, while the heading carries no paragraph style
// and keeps the defaults. The system font at the same size stands in where the serif is not
// installed.
platform::AttributedString pageText(int number) {
    platform::ParagraphStyle style;
    style.alignment = platform::ParagraphAlignment::Justified;
    style.firstLineHeadIndent = 22;
    style.paragraphSpacing = 8;
    const platform::Font font = platform::Font::withName(QStringLiteral("DejaVuSerif"), 17)
                                    .value_or(*platform::Font::systemFont(17));
    const platform::AttributeMap body{
        {names::font, font}, {names::foregroundColor, kInk}, {names::paragraphStyle, style}};
    const platform::AttributeMap heading{{names::font, font.withSize(24)},
                                         {names::foregroundColor, kInk}};
    platform::AttributedString string;
    string.append(QStringLiteral("Page %1\n").arg(number), heading);
    const int count = int(std::size(kParagraphs));
    // Four paragraphs are taken from three, starting at the page number, so neighbouring pages
    // begin differently: page 2 gets paragraphs 2, 0, 1 and 2 again.
    for (int i = 0; i < 4; ++i) {
        string.append(QString::fromUtf8(kParagraphs[(number + i) % count]) + QLatin1Char('\n'),
                      body);
    }
    return string;
}

enum class Mode { Slide = 1, Curl = 2 };

QImage halfWayTurn(Mode mode) {
    // The finger's steps run on a clock moved by hand, so the pan sees a real speed.
    auto clock = std::make_shared<platform::ManualClock>();
    platform::Clock::install(clock);
    // Declared outside the block because the picture has to outlive the views it was taken from.
    QImage shot;
    {
        readtest::TurnPageRing ring(
            10, 4,
            [](platform::View* view, int number) {
                // The cast holds because the factory passed next makes just this type of view;
                // change the two together.
                static_cast<KXAttributedTextContentView*>(view)->setAttributedString(
                    pageText(number));
            },
            [] {
                auto* page = new KXAttributedTextContentView();
                page->setBackgroundColor(kPaper);
                page->setEdgeInsets(platform::EdgeInsets(44, 24, 24, 24));
                return page;
            });
        platform::Window window;
        window.makeKeyAndVisible();
        // Owned here and declared after the ring and the window, so the curl controller is
        // destroyed before both of them.
        std::unique_ptr<RXEpubPageViewController> curl;
        EpubContentViewContainer* container = nullptr;
        if (mode == Mode::Curl) {
            curl = std::make_unique<RXEpubPageViewController>(&ring);
            container = curl.get();
        } else {
            container = new RXEpubSlideView(&ring);
        }
        // The container has its frame and its place in the window before the ring is attached, and
        // the layout is brought up to date before the finger comes down.
        container->view()->setFrame(window.bounds());
        window.addSubview(container->view());
        ring.attach(container);
        window.layoutIfNeeded();
        platform::EventInjector touches(&window);
        const QRectF b = window.bounds();
        const QPointF from(b.width() * 0.9, b.height() * 0.55);
        // The finger travels from 0.9 to 0.4 of the width: in a window 400 wide, from x 360 to x
        // 160. The closing false leaves it down, hence the touchesUp after the picture.
        touches.drag(from, from - QPointF(b.width() / 2, 0), 400, 12, 1, false);
        QCoreApplication::processEvents();
        shot = platform::Screen::mainScreen().snapshot();
        // Lifted after the picture, and the clock is then moved on while the window, ring and
        // container still exist, so that what the release starts can run out on them.
        touches.touchesUp(touches.lastTouchIds());
        clock->advance(2000);
    }
    // Reached on both paths, as nothing returns early; otherwise the manual clock would stay
    // installed for whatever is drawn next.
    platform::Clock::install(nullptr);
    return shot;
}

// The lambda binds the mode, since the entry is given a callable without arguments.
const screenshot::Entry kSlide("reader-turn-slide", "A slide turn half way, the finger still down",
                               [] { return halfWayTurn(Mode::Slide); });
const screenshot::Entry kCurl("reader-turn-curl", "A curl turn half way, the finger still down",
                              [] { return halfWayTurn(Mode::Curl); });

} // namespace

} // namespace readerturnsamplesentry
