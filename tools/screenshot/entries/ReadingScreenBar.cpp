// The reading screen's own bottom bar and side panels over a generated Chinese book, all
// reached through the screen as a reader reaches them: the bars shown over a page by a tap in
// its middle (the slider at the page being read, the night-mode button above the bar), the
// catalogue panel opened by the bar's catalogue button, and the notes panel by its notes
// button; each in the day theme and in the night theme.

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "data/UserPinProvider.h"
#include "reader-tools/ARAnnotatedSliderView.h"
#include "reader-tools/ReadOptionBtn.h"

#include <memory>

namespace readingscreenbarentry {

namespace {

constexpr int kChapterCount = 12;
constexpr qsizetype kChapterBytes = 6000;
constexpr qint64 kChapterRead = 4;
constexpr char kLocalReader[] = "reader";

// The notes panel is a signed-in reader's.
class Reader : public UserPinProvider {
public:
    QString currentUserPin() const override { return QString::fromLatin1(kLocalReader); }
    bool isLoggedIn() const override { return true; }
};

enum class Shown { Bars, Catalogue, Notes };

QImage draw(Shown what, qint64 theme) {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    UserPinProvider::install(std::make_shared<Reader>());
    ReaderManager::sharedManager().setReaderTheme(theme);
    generatedbook::Options options;
    options.chinese = true;
    options.chapterBytes.assign(kChapterCount, kChapterBytes);
    ReadBookViewController* screen = stage.open(options);
    if (!screen) {
        UserPinProvider::install(nullptr);
        return {};
    }
    screen->scrollToPosition(kChapterRead, 0, true);
    stage.settlePages();
    screen->didPressedMiddle();
    stage.settlePages();
    ARAnnotatedSliderView* bar = screen->progressView();
    const std::vector<ReadOptionBtn*> buttons =
        bar ? bar->subBtns() : std::vector<ReadOptionBtn*>{};
    if (what != Shown::Bars && buttons.size() == 3) {
        ReadOptionBtn* button = what == Shown::Catalogue ? buttons.front() : buttons.back();
        button->sendActionsForControlEvents(platform::Control::TouchUpInside);
        stage.settlePages();
    }
    QImage image = stage.snapshot();
    UserPinProvider::install(nullptr);
    return image;
}

const screenshot::Entry kBar("reading-screen-bar",
                             "The bars over a page of the fifth chapter: the slider at the page "
                             "read, the jump, night-mode and option buttons",
                             [] { return draw(Shown::Bars, 1); });
const screenshot::Entry kBarNight("reading-screen-bar-night", "The bars in the night theme",
                                  [] { return draw(Shown::Bars, ReaderManager::kNightTheme); });
const screenshot::Entry kCatalogue("reading-screen-catalogue",
                                   "The catalogue panel opened by the bar's catalogue button",
                                   [] { return draw(Shown::Catalogue, 1); });
const screenshot::Entry
    kCatalogueNight("reading-screen-catalogue-night", "The catalogue panel in the night theme",
                    [] { return draw(Shown::Catalogue, ReaderManager::kNightTheme); });
const screenshot::Entry kNotes("reading-screen-notes",
                               "The notes panel opened by the bar's notes button",
                               [] { return draw(Shown::Notes, 1); });
const screenshot::Entry kNotesNight("reading-screen-notes-night",
                                    "The notes panel in the night theme",
                                    [] { return draw(Shown::Notes, ReaderManager::kNightTheme); });

} // namespace

} // namespace readingscreenbarentry
