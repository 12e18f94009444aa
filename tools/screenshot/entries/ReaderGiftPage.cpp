// The gift message page over the reading screen, as a gifted book opens: the default message
// in two vertical columns on the paper and the giver's signature near the left edge, upright
// and in landscape.

#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "reader-tools/QVBookGiftMessageView.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include "platform/views/Application.h"

namespace readergiftpageentry {

namespace {

// Puts an orientation in use for the entry, then the one before.
class InOrientation {
public:
    explicit InOrientation(platform::Application::Orientation orientation)
        : before_(platform::Application::shared().statusBarOrientation()) {
        platform::Application::shared().setStatusBarOrientation(orientation);
    }
    ~InOrientation() { platform::Application::shared().setStatusBarOrientation(before_); }
    InOrientation(const InOrientation&) = delete;
    InOrientation& operator=(const InOrientation&) = delete;

private:
    platform::Application::Orientation before_;
};

QImage giftPage(platform::Application::Orientation orientation, const QString& message) {
    const InOrientation turned(orientation);
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    generatedbook::Options options;
    options.chinese = true;
    ReadBookViewController* screen = stage.open(options);
    if (!screen) {
        return {};
    }
    platform::View* over = screen->view();
    auto* page = new QVBookGiftMessageView(over->bounds());
    page->updateWithSender(QString::fromUtf8("林清"), message);
    over->addSubview(page);
    stage.settlePages();
    return stage.snapshot();
}

const screenshot::Entry kPortrait(
    "reader-gift-page",
    "The gift message page over the reading screen: the default message on "
    "one line shown as two vertical columns, signed \"林清赠\"",
    [] {
        return giftPage(platform::Application::Orientation::Portrait,
                        QString::fromUtf8(QVBookGiftMessageView::kDefaultMessageOnOneLine));
    });
const screenshot::Entry kLandscape(
    "reader-gift-page-landscape",
    "The gift message page in landscape: a message with vertical punctuation (，。「」) and a "
    "Latin word lying sideways",
    [] {
        return giftPage(platform::Application::Orientation::LandscapeLeft,
                        QString::fromUtf8("赠君「Zozuru」一卷，\n愿君读书有得。"));
    });

const screenshot::Entry kPunctuation(
    "reader-gift-page-punctuation",
    "The gift message page upright with a message of three columns whose comma, full stop and "
    "corner brackets take their vertical forms",
    [] {
        return giftPage(platform::Application::Orientation::Portrait,
                        QString::fromUtf8("读书之乐，乐在其中。\n「开卷有益」"));
    });

} // namespace

} // namespace readergiftpageentry
