// Screenshot entries of the UI kit's buttons, badges, placeholder covers, info dialog and HUD
// messages, each in the personal edition (theme red) and, with "-enterprise", the enterprise
// edition (theme blue).

#include "platform/components/ProgressHud.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"
#include "ui/BookCover.h"
#include "ui/BookCoverButton.h"
#include "ui/DownloadProgressView.h"
#include "ui/DuoStateButton.h"
#include "ui/ImageLableBtn.h"
#include "ui/MsgCountIndicator.h"
#include "ui/NotificationIndicator.h"
#include "ui/QVInfoDialog.h"
#include "ui/RXDisabledRateView.h"
#include "ui/RXExtention.h"
#include "ui/RoundCornerButton.h"
#include "ui/Tint.h"
#include "ui/qvfolian.h"
#include "util/QEBConstants.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>

#include <functional>
#include <vector>

namespace uikitsamplerentry {

namespace {

using namespace platform;
using screenshot::inEdition;
using screenshot::snapshot;

// Draws three sheets of UI kit views, each registered twice so that inEdition can run the same
// function once per edition. A sheet function holds a StillFrame, opens a key window, fills it,
// and returns a snapshot. The button and cover sheets are laid out by Rows, whose y_ cursor moves
// down with every caption and row, so call order is page order. The HUD sheet can't work that way,
// because its messages share one instance: it shows one, lets events run, takes a picture, and
// clears it before joining the pictures.
const QColor kBackground(242, 242, 242);
const QColor kCaption(165, 165, 165);

// Rows of views under grey captions, down the window.
class Rows {
public:
    explicit Rows(Window& window)
        : window_(window) {}
    // Room between the two side margins: a 375 wide window leaves 375 - 32 = 343.
    qreal width() const { return window_.bounds().width() - 2 * kMargin; }
    // Puts the label at the cursor and moves on by 20, which leaves 4 below its 16 of height
    // before the row that follows.
    void caption(const QString& text) {
        auto* label = new Label(QRectF(kMargin, y_, width(), 16));
        label->setFont(systemFont(12));
        label->setTextColor(kCaption);
        label->setText(text);
        window_.addSubview(label);
        y_ += 20;
    }
    // Adds `views` side by side from the left, `gap` apart, as one row.
    void row(const std::vector<View*>& views, qreal gap = 12) {
        // The row never wraps: views past the right margin run off the window, so the caller has
        // to split long lists. With gap 4, an 80 wide view at x 16 puts the next one at 100. An
        // empty list still moves the cursor down by 14.
        qreal x = kMargin;
        qreal height = 0;
        for (View* view : views) {
            QRectF frame = view->frame();
            // Moves the frame without resizing it, so a view needs its final size before it is
            // passed in.
            frame.moveTopLeft(QPointF(x, y_));
            view->setFrame(frame);
            window_.addSubview(view);
            x += frame.width() + gap;
            // Views are aligned at the top, and the tallest decides where the next caption goes.
            height = std::max(height, frame.height());
        }
        y_ += height + 14;
    }

private:
    static constexpr qreal kMargin = 16;
    Window& window_;
    qreal y_ = 28;
};

// Builds the sheet section by section, a caption and then its row. The StillFrame is declared
// before the window, so it is destroyed after it and covers the window's whole life. The other
// sheets keep the same order.
QImage buttonsSheet() {
    screenshot::StillFrame still;
    Window window;
    window.setBackgroundColor(kBackground);
    window.makeKeyAndVisible();
    Rows rows(window);

    rows.caption(QStringLiteral("WebImageButton, BookCoverButton: 纸书, Zest (small), none"));
    const QSizeF shelf(QEBConstants::bookWidthInShelf(), QEBConstants::bookHeightInShelf());
    std::vector<View*> covers;
    // Covers are drawn on a canvas wider than the cover; the buttons show its middle.
    constexpr double kCoverSides = 0.17;
    // A square as wide as a shelf cover; the corner radius of half that width below turns its
    // picture into a circle.
    auto* web = new WebImageButton(QRectF(QPointF(), QSizeF(shelf.width(), shelf.width())));
    web->imgView()->setImage(imageCroppedByLRRate(
        BookCover::imageWithBookNameAndSize(QStringLiteral("Avatar"), shelf), kCoverSides));
    // The cover isn't square, so filling by aspect keeps its proportions and lets the excess fall
    // outside the square.
    web->imgView()->setContentMode(ContentMode::ScaleAspectFill);
    web->imgView()->setCornerRadius(shelf.width() / 2);
    covers.push_back(web);
    const char* tags[] = {"纸书", "Zest", ""};
    const char* names[] = {"Walden.epub", "Middlemarch.epub", "红楼梦.epub"};
    // The index runs over both arrays, so tags and names must keep the same length as this bound.
    for (int i = 0; i < 3; ++i) {
        auto* cover = new BookCoverButton(QRectF(QPointF(), shelf));
        cover->imgView()->setImage(imageCroppedByLRRate(
            BookCover::imageWithBookNameAndSize(QString::fromUtf8(names[i]), shelf), kCoverSides));
        // The first cover goes through the normal ribbon, the others through the small one, so
        // both setters appear in one row.
        if (i == 0) {
            cover->setSalesTag(QString::fromUtf8(tags[i]));
        } else {
            cover->setSmallSalesTag(QString::fromUtf8(tags[i]));
        }
        covers.push_back(cover);
    }
    rows.row(covers, 8);

    rows.caption(QStringLiteral("RoundCornerButton types 0, 1, 2 (80 x 44, box drawn centred)"));
    std::vector<View*> round;
    for (int type = 0; type < 3; ++type) {
        auto button = RoundCornerButton::buttonWithType(Button::Type::Custom);
        button->setFrame(QRectF(0, 0, 80, 44));
        button->setCType(type);
        button->setTitle(type == 0 ? QString::fromUtf8("下载") : QString::fromUtf8("阅读"));
        // Read after setCType, so a tint that comes with the type is the one the title gets.
        button->setTitleColor(button->tintColor());
        // The row takes raw pointers. Without release() the button would be destroyed at the end
        // of this pass and leave a dangling pointer in the list; the toggles below need the same.
        round.push_back(button.release());
    }
    rows.row(round, 4);

    rows.caption(QStringLiteral("ImageLableBtn, NotificationIndicator 1/2/3, MsgCountIndicator"));
    auto* imageLabel = new ImageLableBtn(QRectF(0, 0, 60, 50));
    // The icon is coloured with the theme colour asked for at drawing time, so this one function
    // gives the right colour in both editions. A constant beside kBackground would be fixed before
    // the edition is chosen.
    imageLabel->setImageTextTextColor(
        Tint::imageWithTintColor(Image::named(QStringLiteral("icon_rate_hl.png")),
                                 QEBConstants::themeMainColor())
            .scaledToSize(QSizeF(24, 24)),
        QString::fromUtf8("收藏"), QColor(51, 51, 51));
    std::vector<View*> badges{imageLabel};
    // One, two and three digits from the same 18 x 18 starting frame. Rows reads the frame after
    // setCount, so a size the badge takes from its number is respected.
    for (const long count : {5L, 12L, 100L}) {
        auto* badge = new NotificationIndicator(QRectF(0, 0, 18, 18));
        badge->setBackgroundColor(QColor(241, 83, 83));
        badge->setCount(count);
        badges.push_back(badge);
    }
    badges.push_back(new MsgCountIndicator(QRectF(0, 0, 10, 10)));
    badges.push_back(new MsgCountIndicator(QRectF(0, 0, 28, 18)));
    rows.row(badges);

    rows.caption(QStringLiteral("DownloadProgressView at 0.5, RXDisabledRateView at 3.5"));
    auto* progress = new DownloadProgressView(QRectF(0, 0, 120, 26));
    progress->setBorderWidth(1);
    progress->setCornerRadius(3);
    progress->setPrsColor(QEBConstants::themeMainColor());
    progress->setNoColor(Qt::white);
    progress->setTextFont(systemFont(13));
    // The text is typed in and not worked out from the progress, so change it together with the
    // 0.5 below.
    progress->setText(QString::fromUtf8("下载中 50%"));
    progress->setProgress(0.5);
    auto* stars = new RXDisabledRateView(QRectF(0, 0, 70, 14));
    stars->setRate(3.5);
    rows.row({progress, stars}, 24);

    rows.caption(QStringLiteral("DuoStateButton off and on"));
    std::vector<View*> toggles;
    for (const bool on : {false, true}) {
        auto toggle = DuoStateButton::buttonWithOffStateBackgroundImageOnStateBackgroundImage(
            QStringLiteral("QVButton.bundle/iButton_I_02"),
            QStringLiteral("QVButton.bundle/iButton_I_01"));
        toggle->setFrame(QRectF(0, 0, 36, 36));
        toggle->setIsOnState(on);
        toggles.push_back(toggle.release());
    }
    rows.row(toggles);
    return snapshot(window);
}

// Makes one placeholder per name and breaks the list into rows itself, since Rows doesn't wrap.
QImage coversSheet() {
    screenshot::StillFrame still;
    Window window;
    window.setBackgroundColor(kBackground);
    window.makeKeyAndVisible();
    Rows rows(window);
    const QSizeF shelf(QEBConstants::bookWidthInShelf(), QEBConstants::bookHeightInShelf());
    // Titles ending in bytes of each remainder 0 to 4, a Chinese title and an empty one.
    const char* names[] = {
        "Walden.epub", "Jane Eyre.epub",
        "Emma.pdf",    "Dr Jekyll.epub",
        "Middlemarch", "红楼梦.epub",
        "   .pdf",     "A very long title that needs more than three lines to show.epub"};
    rows.caption(QStringLiteral("imageWithBookName:andSize: at the shelf size"));
    std::vector<View*> row;
    for (const char* name : names) {
        const Image cover = BookCover::imageWithBookNameAndSize(QString::fromUtf8(name), shelf);
        // No frame is set here: row() places the view with the size it got from its constructor.
        auto* view = new ImageView(cover);
        view->setBackgroundColor(Qt::white);
        row.push_back(view);
        // Closes the row when one more cover wouldn't fit. With 343 of width and covers 100 wide,
        // two give 216 > 243, which is false, and three give 324 > 243, so three go in a row: they
        // take 316, and a fourth would need 424.
        if (qreal(row.size()) * (cover.size().width() + 8) > rows.width() - cover.size().width()) {
            rows.row(row, 8);
            row.clear();
        }
    }
    // Covers left over from a row that didn't fill up; there are none when the last cover closed
    // its row.
    if (!row.empty()) {
        rows.row(row, 8);
    }
    return snapshot(window);
}

// The HUD and dialog are one per app, so each message is drawn on its own and the pictures are
// put side by side at half size.
QImage infoHudSheet() {
    screenshot::StillFrame still;
    Window window;
    window.setBackgroundColor(Qt::white);
    window.makeKeyAndVisible();
    // Page text under the messages, so the pictures show how much of the page they cover.
    auto* note = new Label(QRectF(16, 40, window.bounds().width() - 32, 40));
    note->setText(QString::fromUtf8("一页书的内容在这里，HUD 与对话框在上面。"));
    note->setTextColor(QColor(51, 51, 51));
    window.addSubview(note);

    std::vector<QImage> panels;
    // Runs the event loop a few times, because handling one event can queue another. Without it a
    // picture could be taken before the message has appeared or the last one has gone.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    };
    // The dialog is shared while the window is a local of this function, so it is hidden after
    // each picture: before the next message, and before the window is destroyed.
    QVInfoDialog& dialog = QVInfoDialog::sharedInstance();
    dialog.showDialogWithInfoSecondIndicatorOnView(QString::fromUtf8("正在同步书架，请稍候"), 0,
                                                   true, &window);
    settle();
    panels.push_back(snapshot(window));
    dialog.hide();
    dialog.showDialogWithInfoSecondIndicatorOnView(QString::fromUtf8("已加入书架"), 0, false,
                                                   &window);
    settle();
    panels.push_back(snapshot(window));
    dialog.hide();

    RXExtention::showPagingAnimation();
    settle();
    panels.push_back(snapshot(window));
    RXExtention::dismissPagingAnimation();
    settle();
    // The error message below follows without a dismissal in between and takes the place of this
    // one.
    RXExtention::showSuccessWithStatusDuration(QString::fromUtf8("保存成功"), 0);
    settle();
    panels.push_back(snapshot(window));
    RXExtention::showErrorWithStatusDuration(QString::fromUtf8("亲,网络不给力,请稍后重试"), 0);
    settle();
    panels.push_back(snapshot(window));
    // Clears the last message so that it doesn't stay up for the entry drawn next.
    ProgressHud::dismiss();
    settle();

    // Five panels in the order they were taken: the two dialogs, paging, success, error.
    return screenshot::sideBySide(panels, kCaption);
}

// The flag given to inEdition picks the edition, false for personal and true for enterprise; the
// sheet functions themselves don't know which one they draw.
const screenshot::Entry kButtons("uikit-buttons",
                                 "Web and cover buttons with ribbons, round-corner types 0-2, "
                                 "image-label button, badges, download progress, stars, toggles",
                                 [] { return inEdition(false, buttonsSheet); });
const screenshot::Entry kButtonsEnterprise("uikit-buttons-enterprise",
                                           "uikit-buttons in the enterprise edition",
                                           [] { return inEdition(true, buttonsSheet); });
const screenshot::Entry kCovers("uikit-covers",
                                "Placeholder covers in all five colours, a Chinese and an empty "
                                "title",
                                [] { return inEdition(false, coversSheet); });
const screenshot::Entry kCoversEnterprise("uikit-covers-enterprise",
                                          "uikit-covers in the enterprise edition",
                                          [] { return inEdition(true, coversSheet); });
const screenshot::Entry kInfoHud("uikit-info-hud",
                                 "Info dialog with and without spinner, paging animation, "
                                 "success and error HUD",
                                 [] { return inEdition(false, infoHudSheet); });
const screenshot::Entry kInfoHudEnterprise("uikit-info-hud-enterprise",
                                           "uikit-info-hud in the enterprise edition",
                                           [] { return inEdition(true, infoHudSheet); });

} // namespace

} // namespace uikitsamplerentry
