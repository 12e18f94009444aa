/*
 * Shows a panel that slides up from the window's lower edge, downloads font packages, unpacks them
 * into the fonts folder and tells its delegate how it ended. The download button starts a
 * FontDownload batch, whose reports feed two running totals; its end either offers a retry of the
 * failed names or unpacks in the background and closes the panel. The window owns the panel until
 * it has slid out and deletes itself, so delayed callbacks hold it by QPointer. The flags
 * unpacking_ and closed_ decide whether a cancel still counts.
 */
#include "download/FontDownloadViewController.h"

#include "app/QVGuideViewManager.h"
#include "data/QVFileManager.h"
#include "download/AsyUnzipEpubOperation.h"
#include "download/FontDownload.h"
#include "download/FontDownloadPanelFactory.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Paths.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/ProgressView.h"
#include "platform/views/Window.h"
#include "ui/QVBaseToastView.h"
#include "ui/QVOptionalToastView.h"
#include "util/NetworkUtil.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

const QColor kCardColor(250, 246, 243);
const QColor kGrey(128, 128, 128);
const QColor kDisabledGrey(124, 124, 124);
const QColor kProgressTint(43, 183, 240);
const QColor kButtonTitleColor(21, 183, 243);
constexpr qreal kCornerRadius = 3;
constexpr qreal kInset = 20;
// Tops are measured within the card: the prompt fills 20 to 40, the progress bar starts at 55, the
// labels fill 70 to 90, the line is at 100 and the button fills 101 to 145. Moving one means
// checking its neighbours and kCardHeight.
constexpr qreal kPromptTop = 20;
constexpr qreal kPromptHeight = 20;
constexpr qreal kProgressTop = 55;
constexpr qreal kLabelsTop = 70;
constexpr qreal kLabelsHeight = 20;
// Taken off the panel's width for the byte label. Starting at 20, the label ends 120 before the
// right edge, while the percent label starts 100 before it (20 inset and 80 wide), which leaves a
// gap of 20.
constexpr qreal kByteLabelWidthLess = 140;
constexpr qreal kPercentWidth = 80;
constexpr qreal kLineTop = 100;
constexpr qreal kButtonTop = 101;
constexpr qreal kButtonHeight = 44;
constexpr qreal kPromptFontSize = 14;
constexpr qreal kByteFontSize = 11;
constexpr qreal kPercentFontSize = 12;
constexpr qreal kButtonFontSize = 16;
constexpr qreal kHighlightedAlpha = 0.5;
// Beside the package while it unpacks, before its files join the fonts folder.
constexpr char kUnpackingSuffix[] = ".unpacking";

platform::Label* makeLabel(const QRectF& frame, qreal fontSize, platform::TextAlignment alignment) {
    auto* label = new platform::Label(frame);
    label->setFont(platform::systemFont(fontSize));
    label->setTextColor(kGrey);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

platform::Button* makeButton(const QRectF& frame, const char* title) {
    auto* button = new platform::Button(platform::Button::Type::Custom, frame);
    button->setTitle(QString::fromUtf8(title));
    button->titleLabel()->setFont(platform::systemFont(kButtonFontSize));
    button->setTitleColor(kButtonTitleColor, platform::Control::StateNormal);
    QColor highlighted = kButtonTitleColor;
    highlighted.setAlphaF(kHighlightedAlpha);
    button->setTitleColor(highlighted, platform::Control::StateHighlighted);
    button->setTitleColor(kDisabledGrey, platform::Control::StateDisabled);
    return button;
}

// Moves every file under `from` to the same place under `to`, replacing what is there.
bool moveTree(const QString& from, const QString& to) {
    // Only files are moved; the emptied folders under `from` stay for the caller to remove.
    QDirIterator files(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    const QDir source(from);
    bool moved = true;
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = to + u'/' + source.relativeFilePath(file);
        if (!platform::Paths::ensureDirectory(QFileInfo(target).absolutePath())) {
            // A failure is remembered but the other files still move, so a false result can leave
            // `to` partly filled.
            moved = false;
            continue;
        }
        std::error_code error;
        // This rename replaces an existing target, which QFile::rename refuses to do. It cannot
        // cross file systems; here both folders lie below the application support root. The error
        // code keeps a failure from being thrown.
        std::filesystem::rename(std::filesystem::path(QFile::encodeName(file).toStdString()),
                                std::filesystem::path(QFile::encodeName(target).toStdString()),
                                error);
        moved = moved && !error;
    }
    return moved;
}

// Makes the panel for the PDF reader and shows it.
class PanelFactory : public FontDownloadPanelFactory {
public:
    platform::ViewController*
    showDownloadView(const QStringList& fonts,
                     FontDownloadViewControllerDelegate* delegate) override {
        auto* panel = new FontDownloadViewController(fonts);
        panel->setDelegate(delegate);
        // A panel that found no window has no owner yet, so it is deleted here. Once shown, it
        // belongs to the window and the caller must not delete it.
        if (!panel->showDownloadView()) {
            delete panel;
            return nullptr;
        }
        return panel;
    }
};

} // namespace

FontDownloadViewController::FontDownloadViewController(const QStringList& fonts, QObject* parent)
    : ViewController(parent)
    , fonts_(fonts) {
    buildViews();
}

// Releases the batch too, and its destructor cancels the requests still running.
FontDownloadViewController::~FontDownloadViewController() = default;

std::unique_ptr<FontDownloadPanelFactory> FontDownloadViewController::panelFactory() {
    return std::make_unique<PanelFactory>();
}

platform::View* FontDownloadViewController::contentView() const {
    return contentView_;
}

platform::Label* FontDownloadViewController::byteLabel() const {
    return byteLabel_;
}

platform::Label* FontDownloadViewController::percentLabel() const {
    return percentLabel_;
}

platform::ProgressView* FontDownloadViewController::progressView() const {
    return progressView_;
}

platform::Button* FontDownloadViewController::downloadButton() const {
    return downloadButton_;
}

platform::Button* FontDownloadViewController::cancelButton() const {
    return cancelButton_;
}

// ---- Views ----

void FontDownloadViewController::buildViews() {
    auto* root = new platform::View;
    setView(root);

    auto* dimming = new platform::View;
    dimming->setBackgroundColor(Qt::black);
    dimming->setAlpha(kDimmingAlpha);
    dimming->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    // The dimming view has to be the root's first subview, because showDownloadView resizes the
    // front one to cover the window.
    root->addSubview(dimming);

    auto* content = new platform::View(QRectF(0, 0, kPanelWidth, kPanelHeight));
    content->setBackgroundColor(Qt::transparent);
    root->addSubview(content);
    contentView_ = content;
    content->addSubview(buildCard());

    // Placed from the panel's lower edge and outside the card, so it stays at the bottom if
    // kPanelHeight changes.
    auto* cancel = makeButton(QRectF(0, kPanelHeight - kButtonHeight, kPanelWidth, kButtonHeight),
                              kCancelTitle);
    cancel->setBackgroundColor(kCardColor);
    cancel->setCornerRadius(kCornerRadius);
    cancel->addAction([this](platform::Control*, platform::Event*) { cancelBtnClicked(); },
                      platform::Control::TouchUpInside);
    content->addSubview(cancel);
    cancelButton_ = cancel;
}

platform::View* FontDownloadViewController::buildCard() {
    auto* card = new platform::View(QRectF(0, 0, kPanelWidth, kCardHeight));
    card->setBackgroundColor(kCardColor);
    card->setCornerRadius(kCornerRadius);
    const qreal width = kPanelWidth;

    auto* prompt = makeLabel(QRectF(kInset, kPromptTop, width - 2 * kInset, kPromptHeight),
                             kPromptFontSize, platform::TextAlignment::Left);
    prompt->setText(QString::fromUtf8(kPromptText));
    card->addSubview(prompt);

    auto* progress = new platform::ProgressView(
        QRectF(kInset, kProgressTop, width - 2 * kInset, platform::ProgressView::kHeight));
    progress->setProgressTintColor(kProgressTint);
    progress->setTrackTintColor(kGrey);
    progress->setProgress(0);
    card->addSubview(progress);
    progressView_ = progress;

    auto* bytes = makeLabel(QRectF(kInset, kLabelsTop, width - kByteLabelWidthLess, kLabelsHeight),
                            kByteFontSize, platform::TextAlignment::Left);
    card->addSubview(bytes);
    byteLabel_ = bytes;

    auto* percent =
        makeLabel(QRectF(width - kInset - kPercentWidth, kLabelsTop, kPercentWidth, kLabelsHeight),
                  kPercentFontSize, platform::TextAlignment::Right);
    percent->setText(QString::fromUtf8(kFirstPercentText));
    card->addSubview(percent);
    percentLabel_ = percent;

    auto* line = new platform::View(QRectF(0, kLineTop, width, 1));
    line->setBackgroundColor(kGrey);
    card->addSubview(line);

    auto* download = makeButton(QRectF(0, kButtonTop, width, kButtonHeight), kDownloadTitle);
    download->addTarget(this, &FontDownloadViewController::downloadBtnClicked,
                        platform::Control::TouchUpInside);
    card->addSubview(download);
    downloadButton_ = download;
    return card;
}

QRectF FontDownloadViewController::contentFrame(const QRectF& bounds, bool shown) {
    // Hidden, the panel's top lies on the window's lower edge; shown, its bottom is kBottomMargin
    // above that edge. If the panel were 200 high and the margin 10, a window 800 high would give
    // a top of 800 hidden and 590 shown. The left edge is the same in both, so the slide is purely
    // vertical.
    const qreal top = shown ? bounds.height() - kBottomMargin - kPanelHeight : bounds.height();
    return QRectF((bounds.width() - kPanelWidth) / 2, top, kPanelWidth, kPanelHeight);
}

// ---- Showing and closing ----

bool FontDownloadViewController::showDownloadView() {
    // The app delegate's window, else the key window.
    platform::Window* window = QVGuideViewManager::appWindow();
    if (!window) {
        return false;
    }
    // The window keeps the panel until it lets itself go.
    setParent(window);
    view()->setFrame(window->bounds());
    view()->subviews().front()->setFrame(view()->bounds());
    window->addSubview(view());
    // The hidden frame is set outside the animation to give the slide its starting point; the
    // block below sets only its end.
    contentView_->setFrame(contentFrame(view()->bounds(), false));
    const QPointer<FontDownloadViewController> self(this);
    platform::View::animate(kSlideSeconds, [self] {
        if (self) {
            self->contentView_->setFrame(contentFrame(self->view()->bounds(), true));
        }
    });
    return true;
}

void FontDownloadViewController::closeDownloadView() {
    closed_ = true;
    const QPointer<FontDownloadViewController> self(this);
    platform::View::animate(
        kSlideSeconds,
        [self] {
            if (self) {
                self->contentView_->setFrame(contentFrame(self->view()->bounds(), false));
            }
        },
        [self](bool) {
            if (self) {
                self->view()->removeFromSuperview();
                // Deferred because this runs inside the animation's own callback. From then on a
                // pointer obtained from showDownloadView is no longer valid.
                self->deleteLater();
            }
        });
}

// ---- Attempts ----

void FontDownloadViewController::downloadBtnClicked(platform::Button* button) {
    // 1.
    if (!NetworkUtil::IsEnableNetwork()) {
        // The button has not been disabled yet, so the user can tap again once there is a network.
        platform::ProgressHud::showErrorWithStatus(QString::fromUtf8(kNoNetworkMessage));
        return;
    }
    // 2.
    button->setEnabled(false);
    // 3.
    if (NetworkUtil::IsEnableWIFI()) {
        // The button is already disabled, so a second tap cannot start another batch; it is
        // enabled again when a batch ends with failed packages.
        startFontDownload(fonts_);
        return;
    }
    // 4.
    const QPointer<FontDownloadViewController> self(this);
    // Without Wi-Fi the user decides first: "no" closes the whole panel as the cancel button
    // would, "yes" starts the same download as above. Both answers check the panel first, since it
    // may have gone while the question was open.
    std::unique_ptr<QVOptionalToastView> question(QVBaseToastView::toastViewOptionWithTitle(
        QString::fromUtf8(kNoWifiQuestion),
        QVToastButtonItem{QString::fromUtf8(kNoWifiNo),
                          [self] {
                              if (self) {
                                  self->cancelBtnClicked();
                              }
                          }},
        QVToastButtonItem{QString::fromUtf8(kNoWifiYes), [self] {
                              if (self) {
                                  self->startFontDownload(self->fonts_);
                              }
                          }}));
    question->show();
    // A shown dialog belongs to its window.
    if (question->superview()) {
        question.release();
    }
}

void FontDownloadViewController::startFontDownload(const QStringList& fonts) {
    downloadButton_->setTitle(QString::fromUtf8(kDownloadTitle));
    // The old batch is destroyed before the new one is made. Its destructor cancels running
    // requests and removes their temporary files, and the new batch may use the same package
    // paths.
    fontDownload_.reset();
    fontDownload_ = std::make_unique<FontDownload>(fonts);
    fontDownload_->setDelegate(this);
    fontDownload_->startDownload();
}

void FontDownloadViewController::fontDownloadSizeBy(FontDownload* /*fontDownload*/, qint64 size) {
    // Each package announces its size once, when the server has told it, so the total can grow
    // during the download and the shown fraction can fall: 500 of 1000 bytes is 50 percent, and a
    // second package of 1000 bytes makes it 25 at the next byte report.
    fontSize_ += size;
}

void FontDownloadViewController::fontDownloadReceiveBytes(FontDownload* /*fontDownload*/,
                                                          qint64 bytes) {
    // The batch reports the increase since its last report, not a total, so the values are added
    // up.
    fontProgress_ += bytes;
    // Before any size is known there is no fraction to show.
    const float fraction =
        fontSize_ > 0 ? static_cast<float>(fontProgress_) / static_cast<float>(fontSize_) : 0.0f;
    progressView_->setProgress(fraction);
    // With 1536 of 6144 bytes the fraction is 0.25: this label gets 25, and the byte label gets
    // 1.5 and 6, counted in units of 1024 bytes.
    percentLabel_->setText(QString::asprintf(kPercentFormat, double(fraction) * 100));
    byteLabel_->setText(
        QString::asprintf(kBytesFormat, double(fontProgress_) / 1024, double(fontSize_) / 1024));
}

void FontDownloadViewController::fontDownloadFinish(FontDownload* /*fontDownload*/,
                                                    const QStringList& succeeedFonts,
                                                    const QStringList& failedFonts) {
    if (!failedFonts.isEmpty()) {
        // One failed package is enough to keep the panel open. The totals go back to zero because
        // a retry is a new batch that announces its sizes afresh.
        fontSize_ = 0;
        fontProgress_ = 0;
        progressView_->setProgress(0);
        percentLabel_->setText(QString());
        byteLabel_->setText(QString::fromUtf8(kFailedText));
        // Only the failed names remain, so a retry does not fetch again what has arrived.
        fonts_ = failedFonts;
        // The packages that arrived are unpacked now, on the main thread and before the button is
        // enabled, so a retry cannot begin in the middle of it. They stay installed even if the
        // user then cancels.
        updateFontWithFonts(succeeedFonts);
        downloadButton_->setEnabled(true);
        downloadButton_->setTitle(QString::fromUtf8(kRetryTitle));
        return;
    }
    // From here on a cancel is ignored; the panel closes by itself when the unpacking is done.
    unpacking_ = true;
    byteLabel_->setText(QString::fromUtf8(kUnpackingText));
    const QPointer<FontDownloadViewController> self(this);
    platform::DispatchQueue::global(platform::DispatchQueue::Priority::Default)
        ->async([self, succeeedFonts] {
            // Uses no member of the panel, so the work can finish even if the panel has gone. The
            // pointer is tested only back on the main thread, where the panel lives.
            updateFontWithFonts(succeeedFonts);
            platform::DispatchQueue::main()->async([self] {
                if (!self) {
                    return;
                }
                // This only starts the slide; deletion waits for its end, so the delegate is still
                // handed a live panel.
                self->closeDownloadView();
                if (FontDownloadViewControllerDelegate* delegate = self->delegate()) {
                    delegate->fontDownloadDidFinish(self);
                }
            });
        });
}

void FontDownloadViewController::cancelBtnClicked() {
    // A second tap while the panel sinks would open the document twice.
    if (unpacking_ || closed_) {
        return;
    }
    // There is no batch yet when the user cancels before downloading or answers "no" to the Wi-Fi
    // question. Cancelling it first keeps it from reporting to a panel that is closing.
    if (fontDownload_) {
        fontDownload_->cancelDownload();
    }
    closeDownloadView();
    if (FontDownloadViewControllerDelegate* delegate = this->delegate()) {
        delegate->fontDownloadCancel(this);
    }
}

// ---- Unpacking ----

void FontDownloadViewController::updateFontWithFonts(const QStringList& fonts) {
    createFontsDictionary();
    for (const QString& font : fonts) {
        const QString package = FontDownload::packagePath(font);
        // A name that is not plain, or whose package is not on disk, is passed over without
        // stopping the others.
        if (!FontDownload::isPackageName(font) || !QFileInfo(package).isFile()) {
            continue;
        }
        unzipFontFromFile(package, fontsDirectory());
        // Removed whether or not it could be unpacked, so another attempt has to fetch it again.
        QFile::remove(package);
    }
}

bool FontDownloadViewController::unzipFontFromFile(const QString& archivePath,
                                                   const QString& folder) {
    // The archive is unpacked whole beside itself first, so one refused entry adds nothing.
    const QString unpacked = archivePath + QString::fromLatin1(kUnpackingSuffix);
    // The steps stop at the first failure, so files reach the fonts folder only after the whole
    // archive was unpacked. For "a.jps" the staging folder is "a.jps.unpacking", in the same
    // place.
    const bool ok = AsyUnzipEpubOperation::unzipArchive(archivePath, unpacked) &&
                    platform::Paths::ensureDirectory(folder) && moveTree(unpacked, folder);
    // Runs after success and failure alike: it clears what a failed attempt staged and the empty
    // folders moveTree leaves behind.
    QDir(unpacked).removeRecursively();
    return ok;
}

void FontDownloadViewController::createFontsDictionary() {
    platform::Paths::ensureDirectory(fontsDirectory());
}

QString FontDownloadViewController::fontsDirectory() {
    return platform::Paths::applicationSupportRoot() + u'/' +
           QString::fromLatin1(QVFileManager::kFontsFolder);
}
