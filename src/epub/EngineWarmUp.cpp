#include "epub/EngineWarmUp.h"

#include "epub/layout/KXCSSStylesheet.h"
#include "epub/layout/KXCoreTextFontCollection.h"
#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "epub/layout/NSAttributedStringHTML.h"
#include "platform/core/DispatchQueue.h"
#include "platform/text/FontMatcher.h"
#include "platform/text/Hyphenator.h"
#include "platform/text/Typesetter.h"

#include <QtCore/QByteArray>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QImageReader>

#include <malloc.h>

#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

const QString kHyphenationLocale = QStringLiteral("en_US");

// How much more than asked a thread's heap grows by when it runs out. A chapter's conversion,
// shaping and layout grow their threads' heaps by a few MB each, in steps of 128 KB by
// default: each step is a system call that rewrites the process's memory map, a tenth of a
// small chapter's conversion time in a fresh process. Only the pages used take memory; a heap
// that shrinks keeps at most this much free room.
constexpr int kHeapGrowthPadding = 16 * 1024 * 1024;
// Blocks up to this size come from the heaps rather than memory mapped for each: a chapter's
// text and its copies grow past the 128 KB where mapping starts, and each mapped block's pages
// are faulted in afresh. (Setting the growth step also stops the C library from raising that
// threshold by itself.)
constexpr int kHeapLargestBlock = 4 * 1024 * 1024;

// The page the sample chapter is laid out on: a phone's text area.
constexpr double kSamplePageWidth = 300;
constexpr double kSamplePageHeight = 540;

// A short document of the elements most chapters have, converted, shaped and laid out once:
// the first chapter's conversion would otherwise pay for what every conversion sets up once
// per process (the parser library, the lookups of the library calls the builder and the
// typesetter make, the shaping plans of the default faces, the line breaking rules).
const QByteArray kSampleChapter = QByteArrayLiteral(
    "<html><head><title>Sample</title></head><body><section><h1>Title</h1><h2>Part</h2>"
    "<div class=\"group\"><div>First line of verse,<br/>second line</div>"
    "<div><span class=\"note\">10</span></div></div>"
    "<p>A paragraph with <em>emphasis</em>, <strong>strong words</strong>, "
    "<a href=\"#n1\">a link</a> and &#x201C;quotes&#x201D; &#x2014; hyphenation.</p>"
    "<blockquote><p>Quoted text.</p></blockquote><ul><li>One</li><li>Two</li></ul>"
    "<table><tr><td>Cell</td><td>Cell</td></tr></table>"
    // The faces books ask for most besides the default one: serif (also as the stand-in for
    // Times New Roman) and monospace, upright, italic and bold. Each face opens and shapes its
    // first text here rather than in the first chapter that names it.
    "<p style=\"font-family: serif\">Serif <em>italic</em> <strong>bold</strong></p>"
    "<p style=\"font-family: 'Times New Roman'\">Times <em>italic</em> <strong>bold</strong></p>"
    "<pre>mono</pre></section></body></html>");
// The line separator a <br> becomes: the default faces have no glyph for it, and the first
// fallback search of a face sorts every installed face.
constexpr char32_t kLineSeparator = 0x2028;

void layOutSampleChapter() {
    for (const bool bold : {false, true}) {
        platform::FontMatcher::fallbackFace(platform::FontMatcher::systemFace(bold),
                                            kLineSeparator);
        platform::FontMatcher::fallbackFace(platform::FontMatcher::latinFace(bold), kLineSeparator);
    }
    const auto text = NSAttributedStringHTML::initWithHTMLData(kSampleChapter, nullptr);
    if (!text || text->length() == 0) {
        return;
    }
    const auto typesetter = std::make_shared<const platform::Typesetter>(*text);
    const QRectF page(0, 0, kSamplePageWidth, kSamplePageHeight);
    if (const auto frame =
            KXCoreTextLayoutFrame::initWithFrame(page, typesetter, {0, text->length()}, {})) {
        frame->visibleStringRange();
    }
}

struct WarmUpState {
    std::once_flag once;
    std::mutex mutex;
    std::condition_variable finished;
    bool started = false;
    int running = 0;
};

WarmUpState& state() {
    static WarmUpState shared;
    return shared;
}

// The pieces, each on a thread of its own. Each piece keeps its own once-only guard, so a
// thread that needs it meanwhile waits for that piece alone (or makes it itself). The built-in
// style sheet is made here: every chapter's conversion starts from it, and reading it cost the
// first chapter about a millisecond. Most of the builder's and the typesetter's tables are kept
// per thread: the sample chapter fills them on a thread of each pool the pagination runs on
// (the pools keep an idle thread for a while), besides what it sets up for the whole process.
struct Piece {
    platform::DispatchQueue::Priority pool;
    std::function<void()> work;
};
const std::array<Piece, 6> kPieces = {{
    {platform::DispatchQueue::Priority::High,
     [] { platform::Hyphenator::preload(kHyphenationLocale); }},
    {platform::DispatchQueue::Priority::High,
     [] {
         // The installed fonts' list, the faces every chapter's typesetter uses and the table
         // of the installed families the style sheets' names are looked up in.
         platform::FontMatcher::availableFaces();
         platform::FontMatcher::systemFace(false);
         platform::FontMatcher::systemFace(true);
         platform::FontMatcher::latinFace(false);
         platform::FontMatcher::latinFace(true);
         KXCoreTextFontDescriptor::waitForInstalledFonts();
     }},
    {platform::DispatchQueue::Priority::High,
     [] {
         // The faces of the generic families and the picture formats' plug-ins, which the
         // first picture would load.
         KXCoreTextFontCollection::availableFontsCollection().findGenericFamilies();
         QImageReader::supportedImageFormats();
     }},
    {platform::DispatchQueue::Priority::High, [] { KXCSSStylesheet::defaultStyleSheet(); }},
    // The sample chapter on a thread of each pool the pagination runs on: the chapter the
    // reader waits for and the rest of the book's.
    {platform::DispatchQueue::Priority::High, [] { layOutSampleChapter(); }},
    {platform::DispatchQueue::Priority::Low, [] { layOutSampleChapter(); }},
}};

} // namespace

void EngineWarmUp::start() {
    WarmUpState& shared = state();
    std::call_once(shared.once, [&shared] {
        mallopt(M_TOP_PAD, kHeapGrowthPadding);
        mallopt(M_MMAP_THRESHOLD, kHeapLargestBlock);
        {
            const std::lock_guard lock(shared.mutex);
            shared.started = true;
            shared.running = int(kPieces.size());
        }
        for (const auto& piece : kPieces) {
            platform::DispatchQueue::global(piece.pool)->async([&shared, &piece] {
                piece.work();
                const std::lock_guard lock(shared.mutex);
                if (--shared.running == 0) {
                    shared.finished.notify_all();
                }
            });
        }
    });
}

void EngineWarmUp::waitUntilDone() {
    WarmUpState& shared = state();
    std::unique_lock lock(shared.mutex);
    shared.finished.wait(lock, [&shared] { return !shared.started || shared.running == 0; });
}
