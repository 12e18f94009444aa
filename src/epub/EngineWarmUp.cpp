#include "epub/EngineWarmUp.h"

#include "epub/layout/KXCSSStylesheet.h"
#include "epub/layout/KXCoreTextFontCollection.h"
#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "platform/core/DispatchQueue.h"
#include "platform/text/FontMatcher.h"
#include "platform/text/Hyphenator.h"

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
// thread that needs it meanwhile waits for that piece alone (or makes it itself). The builder's
// tables are not made here: most of them are kept per thread. The built-in style sheet is: every
// chapter's conversion starts from it, and reading it cost the first chapter about a millisecond.
const std::array<std::function<void()>, 4> kPieces = {
    [] { platform::Hyphenator::preload(kHyphenationLocale); },
    [] {
        // The installed fonts' list, the faces every chapter's typesetter uses and the table
        // of the installed families the style sheets' names are looked up in.
        platform::FontMatcher::availableFaces();
        platform::FontMatcher::systemFace(false);
        platform::FontMatcher::systemFace(true);
        platform::FontMatcher::latinFace(false);
        platform::FontMatcher::latinFace(true);
        KXCoreTextFontDescriptor::waitForInstalledFonts();
    },
    [] {
        // The faces of the generic families and the picture formats' plug-ins, which the
        // first picture would load.
        KXCoreTextFontCollection::availableFontsCollection().findGenericFamilies();
        QImageReader::supportedImageFormats();
    },
    [] { KXCSSStylesheet::defaultStyleSheet(); },
};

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
            platform::DispatchQueue::global(platform::DispatchQueue::Priority::High)
                ->async([&shared, &piece] {
                    piece();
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
