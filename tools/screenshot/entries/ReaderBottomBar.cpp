// The reader's bottom bar on the device in use, over a page of text in the reader's colours:
// a finger holding the thumb at the cover and at page 12 of a book with a cover and 100 pages
// (the bubble above the bar, the night-mode button put away while dragging), the bar at rest
// with its night-mode button, the pagination bar in place of the slider, and the night theme
// (held and at rest).

#include "tools/render-page/BookPagination.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include "controller/bookshelf/read/PagesinfoCaculateProgressView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/ProgressView.h"
#include "platform/views/Window.h"
#include "reader-tools/ARAnnotatedSliderView.h"
#include "reader-tools/ReadOptionBtn.h"

#include <memory>
#include <optional>
#include <vector>

namespace readerbottombarentry {

namespace {

// Builds the reader's bottom bar over a plain page of text, without opening a book, and pictures
// it in several states. `BarStage` installs a manual clock, colours the page from the reader's
// theme, and gives the bar a `SampleBook` that answers its questions about pages and chapters.
// Touches are injected into the window, and the clock is moved forward by hand so that animations
// finish before each snapshot. The clock and the theme are shared by the process, so the stage
// puts both back when it ends.
constexpr quint64 kPages = 100;

const QString kPageText =
    QStringLiteral("第十二章　归途\n\n"
                   "天色将晚，山路上的雾气渐渐浓了起来。他把书合上，望着窗外一层一层退去的田野，"
                   "想起多年前第一次离家时的情形。那时候车站还是旧的，站台上只有一盏昏黄的灯，"
                   "母亲站在灯下，一直等到火车开远了才转身回去。\n\n"
                   "如今车站早已翻新，灯火通明，人来人往。可他每次回来，总觉得那盏灯还在，"
                   "还照着那条窄窄的站台，照着一个不肯离开的身影。\n\n"
                   "火车慢慢停了下来。他提起行李，随着人群走下车厢，迎面吹来一阵带着稻香的风。");

// The book the bar is told about: a cover and a hundred pages, a short chapter on each.
class SampleBook : public ARAnnotatedSliderViewDataSource, public ARAnnotatedSliderViewDelegate {
public:
    // The cover is not part of this count. With it the bar has 101 positions, which is why holding
    // the thumb at 12 reads 12 / 101.
    quint64 numberOfPages(ARAnnotatedSliderView*) override { return kPages; }
    bool hasCoverPage(ARAnnotatedSliderView*) override { return true; }
    std::optional<QString> annotationForPageIdxInPageScrubblerView(ARAnnotatedSliderView*,
                                                                   qint64 pageIndex) override {
        if (pageIndex < 0) {
            return QStringLiteral("归途");
        }
        return QStringLiteral("第%1章　归途").arg(pageIndex + 1);
    }
    void pageScrubberViewDidSelectPageAtIndex(ARAnnotatedSliderView*, qint64) override {}
};

// A page in the reader's colours with the bar along its bottom, in a window of the device.
class BarStage {
public:
    explicit BarStage(bool night)
        : clock_(std::make_shared<platform::ManualClock>()) {
        // The manual clock goes in before any view is made, so the bar's animations run on it and
        // not on real time.
        platform::Clock::install(clock_);
        ReaderManager& reader = ReaderManager::sharedManager();
        reader.setIsReadingEpub(true);
        reader.setReaderTheme(night ? ReaderManager::kNightTheme : 1);
        const qint64 theme = reader.readerTheme();
        window_.makeKeyAndVisible();
        const QRectF area = window_.bounds();
        window_.setBackgroundColor(
            reader.colorWithKey(ReaderManager::ReaderColorKeyBackground, theme));
        const qreal side = platform::DeviceProfile::current().isPad() ? 64 : 24;
        // The label starts as high as the window and is then shrunk by `sizeToFit`. Its width
        // keeps the side margin on both sides: 64 on a tablet, 24 elsewhere.
        auto* text = new platform::Label(QRectF(side, 48, area.width() - 2 * side, area.height()));
        text->setFont(platform::systemFont(platform::DeviceProfile::current().isPad() ? 22 : 18));
        text->setTextColor(reader.colorWithKey(ReaderManager::ReaderColorKeyText, theme));
        // Zero means no limit on the number of lines, which the long paragraphs need in order to
        // wrap.
        text->setNumberOfLines(0);
        text->setText(kPageText);
        text->sizeToFit();
        window_.addSubview(text);

        std::vector<std::unique_ptr<ReadOptionBtn>> buttons;
        buttons.push_back(ReadOptionBtnTOC());
        buttons.push_back(ReadOptionBtnSetting(QStringLiteral("设置")));
        buttons.push_back(ReadOptionBtnNote());
        const qreal height = ARAnnotatedSliderView::height();
        // The bar takes over the buttons, so `buttons` is not used after this. Subtracting its
        // height from the window's puts its lower edge exactly on the window's.
        bar_ = new ARAnnotatedSliderView(QRectF(0, area.height() - height, area.width(), height),
                                         std::move(buttons));
        window_.addSubview(bar_);
        bar_->setupNightModeBtn();
        // The book is attached before the page index is set, so the bar can already ask for the
        // page count and the cover when it places the thumb.
        bar_->setDataSource(&book_);
        bar_->setDelegate(&book_);
        bar_->jumpBtn()->setJumpState(VNJumpBtn::JumpStateBack);
        bar_->setPageIndex(4);
        // Shown without animation; `settle` then finishes the layout and anything still moving.
        bar_->show(false);
        settle();
    }
    ~BarStage() {
        // Lifts the finger if one is still held, while the window and the clock are still there.
        // Without a hold the list is empty.
        touches_.touchesUp(held_);
        ReaderManager::sharedManager().setReaderTheme(1);
        platform::Clock::install(nullptr);
    }
    BarStage(const BarStage&) = delete;
    BarStage& operator=(const BarStage&) = delete;

    ARAnnotatedSliderView* bar() const { return bar_; }

    // A finger takes the thumb and holds it at `position`.
    void holdThumbAt(float position) {
        // Drags from the thumb's present place, since a touch elsewhere would not take hold of it.
        // The final `false` leaves the finger down, which keeps the bubble in the picture.
        touches_.drag(thumbAt(bar_->slider()->value()), thumbAt(position), 300, 10, 1, false);
        // The ids are kept so that the destructor can lift the same touches.
        held_ = touches_.lastTouchIds();
        settle();
    }

    QImage snapshot() {
        settle();
        return screenshot::snapshot(window_);
    }

private:
    // Asks the slider itself where its thumb would lie for `value`, so the track's insets and the
    // thumb's size are accounted for. The centre is converted to window coordinates, because the
    // touches are injected into the window.
    QPointF thumbAt(float value) const {
        VNSlider* slider = bar_->slider();
        const QRectF bounds = slider->bounds();
        return slider->convertPointToView(
            slider->thumbRectForBounds(bounds, slider->trackRectForBounds(bounds), value).center(),
            nullptr);
    }
    void settle() {
        // Layout comes first, so that animations it starts are also carried through by the 1000 ms
        // that follow.
        window_.layoutIfNeeded();
        clock_->advance(1000);
    }

    // Members are built in the order of declaration and destroyed in reverse, so this one is in
    // place before the window and the bar and outlives them.
    const bookpagination::ScratchHome home_;
    std::shared_ptr<platform::ManualClock> clock_;
    platform::Window window_;
    // Holds the address of `window_` and must therefore be declared after it.
    platform::EventInjector touches_{&window_};
    SampleBook book_;
    ARAnnotatedSliderView* bar_ = nullptr;
    std::vector<int> held_;
};

// `position` is on the slider's own scale: 0 is the cover and 12 is page 12. The picture is taken
// with the finger still down.
QImage heldAt(float position, bool night) {
    screenshot::StillFrame still;
    BarStage stage(night);
    stage.holdThumbAt(position);
    return stage.snapshot();
}

QImage atRest(bool night) {
    screenshot::StillFrame still;
    BarStage stage(night);
    return stage.snapshot();
}

QImage paginating() {
    screenshot::StillFrame still;
    BarStage stage(false);
    // Nothing is really being paginated; the progress is set by hand, so the bar stands at 40 % in
    // the picture.
    stage.bar()->calcuProgress()->progressView()->setProgress(0.4F);
    return stage.snapshot();
}

const screenshot::Entry kCover("reader-bottom-bar-cover",
                               "The bottom bar with a finger holding the thumb at the cover",
                               [] { return heldAt(0, false); });
const screenshot::Entry kPage("reader-bottom-bar-page",
                              "The bottom bar with a finger holding the thumb at 12 / 101",
                              [] { return heldAt(12, false); });
const screenshot::Entry kRest("reader-bottom-bar-rest",
                              "The bottom bar at rest with the night-mode button above it",
                              [] { return atRest(false); });
const screenshot::Entry kPaginating("reader-bottom-bar-paginating",
                                    "The bottom bar with the pagination bar in place of the slider",
                                    [] { return paginating(); });
const screenshot::Entry kNight("reader-bottom-bar-night",
                               "The bottom bar in the night theme, the thumb held at 12 / 101",
                               [] { return heldAt(12, true); });
// No thumb is held here, so the night-mode button, which is put away during a drag, stays in view.
const screenshot::Entry kNightRest("reader-bottom-bar-night-rest",
                                   "The bottom bar at rest in the night theme: the daylight button",
                                   [] { return atRest(true); });

} // namespace

} // namespace readerbottombarentry
