// The views laid over a page (links, footnotes, pictures, audio icons, web videos), the
// full-screen picture with its saving and sharing, the end page and the audio tracks.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "app/NKNavigationController.h"
#include "app/RXRightSlide.h"
#include "app/ScreenFactory.h"
#include "app/ShellManagers.h"
#include "controller/bookshelf/read/EpubContentViewContainer.h"
#include "controller/bookshelf/read/LocalUIImageView.h"
#include "controller/bookshelf/read/ReadBookFootnoteDelegate.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "epub/layout/KXLinkButton.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXWebVideoView.h"
#include "platform/components/BlockActionSheet.h"
#include "platform/components/PopoverPresenter.h"
#include "platform/core/DeviceProfile.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/TapGestureRecognizer.h"
#include "reader-tools/FootnoteDetailVC.h"
#include "reader-tools/ReadBookEndVC.h"
#include "reader-tools/ReaderAudioBtn.h"
#include "reader-tools/ReaderNavigationBar.h"
#include "share/StoreMobileSite.h"
#include "ui/PopupNavigationBar.h"
#include "ui/RXExtention.h"
#include "ui/Resizable.h"
#include "ui/SavedToAlbum.h"
#include "ui/VNThemeObj.h"
#include "ui/qvfolian.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// Builds the views laid over a page's text and answers the taps on them. The text view asks for a
// view per link, footnote or attachment; links and linked pictures become KXLinkButtons whose tap
// handler is chosen when they are made, while an unlinked picture may be handed to the shared zoom
// view. Taps then lead to a jump, an audio track, a footnote popover or the full-screen picture
// with its share sheet. The popover, the zoom view and the end screen are single objects held by
// the controller, so each step checks or replaces the current one first. Callbacks that run later
// hold QPointers, because a page or the screen can be gone by then.
bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Clears the button's highlight on the next turn of the main queue.
void unhighlightLater(KXLinkButton* button) {
    // The button belongs to a page that may be torn down before the queued call runs, so it is
    // held weakly and checked again.
    const QPointer<KXLinkButton> target(button);
    QMetaObject::invokeMethod(
        button,
        [target] {
            if (target) {
                target->setHighlighted(false);
            }
        },
        Qt::QueuedConnection);
}

// How far a side shorter than the smallest touch size moves its button's origin back.
qreal originShift(qreal side, qreal minimum) {
    // Rounded down to whole units: with a minimum of 40, a side of 21 gives floor(9.5) = 9, and a
    // side of 40 or more gives 0.
    return side < minimum ? std::floor((minimum - side) / 2) : 0;
}

} // namespace

// ---- Views over a page ----

unsigned ReadBookViewController::answeredCalls() const {
    return RXAttribtedTextViewDelegate::AnswersViewForLink |
           RXAttribtedTextViewDelegate::AnswersViewForAttachment;
}

// Shared by text links, footnotes and linked pictures, which differ only in touch size and
// handler. The button comes back without being placed in a view; the caller has to hand it on.
KXLinkButton* ReadBookViewController::makeLinkButton(
    const QUrl& url, const QString& identifier, const QRectF& frame, qreal minimumHitSide,
    void (ReadBookViewController::*onTap)(platform::TapGestureRecognizer*)) {
    auto* button = new KXLinkButton(frame);
    button->setURL(url);
    // Only the touch area grows; the frame stays as the layout gave it, so a short link does not
    // shift or cover its neighbours visibly.
    button->setMinimumHitSize(QSizeF(minimumHitSide, minimumHitSide));
    button->setGUID(identifier);
    auto* tap = new platform::TapGestureRecognizer(button);
    tap->addTarget(this, onTap);
    button->addGestureRecognizer(tap);
    return button;
}

platform::View* ReadBookViewController::attributedTextContentViewViewForLink(
    KXAttributedTextContentView*, const QUrl& url, const QString& identifier, const QRectF& frame) {
    return makeLinkButton(url, identifier, frame, kLinkMinimumHitSide,
                          &ReadBookViewController::onLinkBtnTapped);
}

// Differs from an ordinary link in its handler: the tap goes straight to the popup and never
// passes through linkPushed, so the button's URL type plays no part.
platform::View* ReadBookViewController::attributedTextContentViewViewForFootnote(
    KXAttributedTextContentView*, const QUrl& url, const QString& identifier, const QRectF& frame) {
    return makeLinkButton(url, identifier, frame, kFootnoteMinimumHitSide,
                          &ReadBookViewController::onFootnoteLinkBtnTapped);
}

// The checks run from the special case to the general one: the web video has to be taken out
// before the test that turns away whatever is not a picture. A null result means the attachment
// gets no view.
platform::View* ReadBookViewController::attributedTextContentViewViewForAttachment(
    KXAttributedTextContentView* view, const std::shared_ptr<KXTextAttachment>& attachment,
    const QRectF& frame) {
    if (!attachment) {
        return nullptr;
    }
    // 1. A web video shows its placeholder; the view itself decides what a tap may load.
    if (attachment->contentType() == KXTextAttachment::IFrame) {
        auto* video = new KXWebVideoView(frame);
        video->setAttachment(attachment);
        return video;
    }
    // 2. Only pictures get a view.
    if (attachment->contentType() != KXTextAttachment::Image) {
        return nullptr;
    }
    // 3. The run is wider than the picture by its inline right margin.
    QRectF pictureFrame = frame;
    // A run 120 wide with a right margin of 20 gives a picture 100 wide. Without this the picture,
    // and the link button built from the same frame, would reach into the margin.
    if (attachment->inlineMarginRight() > 0) {
        pictureFrame.setWidth(pictureFrame.width() - attachment->inlineMarginRight());
    }
    // 4. An audio icon follows its track; any other picture is a plain page picture.
    std::unique_ptr<LocalUIImageView> made =
        attachment->isRXAudioControl() ? ShellManagers::shared().makeAudioPlayControlImgView(
                                             pictureFrame, attachment->hyperLinkURL().fragment())
                                       : std::make_unique<LocalUIImageView>(pictureFrame);
    // From here the view is a bare pointer, so every path below must pass it on, either as the
    // result or inside the link button.
    LocalUIImageView* imageView = made.release();
    // 5.-6. The picture.
    loadAttachmentPicture(imageView, attachment);
    // 7. A linked picture sits in its link's button.
    if (!attachment->hyperLinkURL().isEmpty()) {
        // Returns before the zoom step: a tap on a linked picture belongs to its link, so the zoom
        // view is not installed on it.
        return linkedImageButton(view, attachment, imageView, pictureFrame);
    }
    // 8. A picture that may be enlarged opens full screen on a tap.
    if (attachment->isFullScreen()) {
        // A full-page picture only receives its content mode. This branch comes first, so the zoom
        // view is not installed even when the attachment also supports enlarging.
        imageView->setFullscreenContentMode(attachment->fullscreenContentMode());
    } else if (attachment->supportEnlarge()) {
        imageView->setUserInteractionEnabled(true);
        imageZoomView()->installOnImageView(imageView);
    }
    return imageView;
}

// Works in layers: the attachment's own contents first, then either the footnote icon or the file
// its content URL names. Each later layer replaces the picture only when it has something to show.
void ReadBookViewController::loadAttachmentPicture(
    LocalUIImageView* imageView, const std::shared_ptr<KXTextAttachment>& attachment) {
    if (attachment->isFullScreen()) {
        // A full-page picture is drawn once the page has its views.
        const QPointer<LocalUIImageView> target(imageView);
        // The view is held weakly because the page may be dropped before this runs; the attachment
        // is captured as a shared pointer, so its contents stay alive until then.
        onMainQueue([target, attachment] {
            if (target) {
                target->setImage(platform::Image(attachment->contents()));
            }
        });
    } else {
        imageView->setImage(platform::Image(attachment->contents()));
    }
    if (attachment->contentURL().isEmpty()) {
        // Any other picture keeps what it holds (its own contents, or the placeholder).
        if (attachment->isRXFootnoteLink()) {
            imageView->setImage(platform::Image::named(text(kFootnoteIconImageName)));
        }
        return;
    }
    const std::shared_ptr<EPub> book = epub();
    const EPub::Chapters chapters = book ? book->chapterAry() : EPub::Chapters();
    const QUrl base = !chapters.empty() && chapters.front()
                          ? book->ebookBaseURL().resolved(QUrl(chapters.front()->spinePath()))
                          : QUrl();
    const QUrl source = base.resolved(attachment->contentURL());
    // A missing file or a URL that is not local leaves the picture set above in place; nothing is
    // fetched here. The URL is recorded only for a file that exists, and
    // imageZoomViewMediaURLForView hands it out later.
    if (source.isLocalFile() && QFileInfo::exists(source.toLocalFile())) {
        imageView->setOriginalURL(source);
        imageView->setImage(platform::Image::fromFile(source.toLocalFile()));
    }
}

platform::View*
ReadBookViewController::linkedImageButton(KXAttributedTextContentView*,
                                          const std::shared_ptr<KXTextAttachment>& attachment,
                                          LocalUIImageView* imageView, const QRectF& frame) {
    imageView->setUserInteractionEnabled(true);
    const qreal w = frame.width();
    const qreal h = frame.height();
    // A picture smaller than the minimum side gets a larger button centred on it. With a minimum
    // of 40, a 30 by 60 picture at (100, 200) gets a 40 by 60 button at (95, 200).
    const QRectF buttonFrame(frame.x() - originShift(w, kLinkedImageMinimumSide),
                             frame.y() - originShift(h, kLinkedImageMinimumSide),
                             std::max(kLinkedImageMinimumSide, w),
                             std::max(kLinkedImageMinimumSide, h));
    // Now in the button's coordinates. The inset is the same rounded half as in originShift, so
    // the two cancel out and the picture stays where the layout put it: 5 inside a button at 95 is
    // again 100. Changing the rounding in one place only would move small pictures.
    imageView->setFrame(QRectF(std::floor((buttonFrame.width() - w) / 2),
                               std::floor((buttonFrame.height() - h) / 2), w, h));
    imageView->setContentMode(platform::ContentMode::ScaleAspectFit);
    const bool footnote = attachment->isRXFootnoteLink();
    // The footnote test decides first, so a picture that is marked both as footnote and as audio
    // control opens the popup.
    KXLinkButton* button =
        footnote
            ? makeLinkButton(attachment->hyperLinkURL(), attachment->hyperLinkGUID(), buttonFrame,
                             kFootnoteMinimumHitSide,
                             &ReadBookViewController::onFootnoteLinkBtnTapped)
            : makeLinkButton(attachment->hyperLinkURL(), attachment->hyperLinkGUID(), buttonFrame,
                             kLinkMinimumHitSide, &ReadBookViewController::onLinkBtnTapped);
    if (footnote || attachment->isRXAudioControl()) {
        button->setShowHighlightedBackground(false);
    }
    // linkPushed chooses by this type, and this is what makes a tap switch the track and not jump
    // to the URL. A footnote needs no type, since its handler does not read it.
    if (!footnote && attachment->isRXAudioControl()) {
        button->setUrlType(KXLinkButton::AudioPlayControl);
    }
    // The picture becomes part of the button, so the page has a single view to place and remove.
    button->addSubview(imageView);
    return button;
}

// ---- Taps on links and footnotes ----

void ReadBookViewController::onLinkBtnTapped(platform::TapGestureRecognizer* recognizer) {
    auto* button = qobject_cast<KXLinkButton*>(recognizer->view());
    // Other gesture states are ignored, so one tap acts once, and a recognizer on any other kind
    // of view does nothing.
    if (recognizer->state() != platform::GestureRecognizer::Recognized || !button) {
        return;
    }
    // Set before the action and cleared through the queue: clearing it right after linkPushed, in
    // the same call, would leave no chance for the highlight to be drawn.
    button->setHighlighted(true);
    linkPushed(button);
    unhighlightLater(button);
}

void ReadBookViewController::linkPushed(KXLinkButton* button) {
    switch (button->urlType()) {
    case KXLinkButton::AudioPlayControl: {
        ShellManagers& player = ShellManagers::shared();
        const QString trackID = button->URL().fragment();
        // The URL's fragment is the track ID, the same value the icon was made with. While "t1"
        // plays, a tap on "#t1" stops it and a tap on "#t2" starts t2; with nothing playing, the
        // tapped track starts.
        if (player.isAudioTrackPlaying() && player.currentAudioTrackID() == trackID) {
            player.stopAudioPlayer();
        } else {
            player.playTrack(trackID);
        }
        break;
    }
    case KXLinkButton::OrdinaryLink:
        jumpToNormalURL(button->URL());
        break;
    default:
        break;
    }
}

void ReadBookViewController::onFootnoteLinkBtnTapped(platform::TapGestureRecognizer* recognizer) {
    auto* button = qobject_cast<KXLinkButton*>(recognizer->view());
    if (recognizer->state() == platform::GestureRecognizer::Recognized && button) {
        onFootnoteLinkBtnTouchUpInside(button);
    }
}

// Looks up the note's markup in the chapter shown and opens it in a popover at the link. When no
// markup is found, the link only flashes and a popover already open stays.
void ReadBookViewController::onFootnoteLinkBtnTouchUpInside(KXLinkButton* button) {
    // 1.
    deselectAll();
    hideNoteStickPopover();
    button->setHighlighted(true);
    // 2. The markup of the element the fragment names, in the chapter shown.
    const QUrl& url = button->URL();
    // A negative chapter ID means no chapter is shown, and curChapter is then not asked at all.
    const std::shared_ptr<Chapter> chapter = curChapterID() >= 0 ? curChapter() : nullptr;
    std::optional<QString> markup;
    // Markup stays unset without a URL, a chapter or a fragment. Unset and empty differ: the test
    // below looks only at whether there is a value.
    if (!url.isEmpty() && chapter && !url.fragment().isEmpty()) {
        markup = chapter->htmlStringForFootnote(url.fragment());
    }
    // 3. The popup next to the link, in place of any popover shown.
    const std::shared_ptr<EPub> book = epub();
    if (markup && book) {
        // Closed without animation, so the old popover is not still on its way out when the new
        // one is presented.
        if (platform::PopoverPresenter* shown = currPopover()) {
            shown->dismissPopoverAnimated(false);
        }
        // The chapter needs no check of its own here: markup is set only when there is one. The
        // base is the shown chapter's own file, as the markup comes from it.
        const QUrl fileURL = book->ebookBaseURL().resolved(QUrl(chapter->spinePath()));
        // Made for the first footnote and reused by later popups; as a child of the controller it
        // lives as long as the screen.
        if (!footnoteDelegate_) {
            footnoteDelegate_ = new ReadBookFootnoteDelegate(this);
        }
        auto* popup = new FootnoteDetailVC(*markup, fileURL, footnoteDelegate_);
        const QSizeF size = popup->caculateContentSize();
        auto* popover = new platform::PopoverPresenter(popup);
        popover->setPopoverContentSize(size);
        // Must be recorded, since the next footnote and a picture going full screen find the open
        // popover through currPopover to close it.
        setCurrPopover(popover);
        popover->setDelegate(this);
        popover->setPassthroughViews({button});
        // The button sits inside the page's views, so its bounds are converted to the screen's
        // view, in which the popover is placed. The arrow directions keep the popup above or below
        // the link, not beside it.
        popover->presentPopoverFromRect(button->convertRectToView(button->bounds(), view()), view(),
                                        platform::PopoverPresenter::ArrowDirection::ArrowUp |
                                            platform::PopoverPresenter::ArrowDirection::ArrowDown,
                                        true);
    }
    // 4.
    unhighlightLater(button);
}

// ---- The full-screen picture ----

platform::ImageZoomView* ReadBookViewController::imageZoomView() {
    // One zoom view serves all the pictures; it is made when the first one that can be enlarged is
    // laid out.
    if (!imageZoomView_) {
        imageZoomView_ = new platform::ImageZoomView(this, this);
        imageZoomView_->setElasticAnimation(false);
    }
    return imageZoomView_;
}

platform::Image ReadBookViewController::imageZoomViewImageForView(platform::ImageZoomView*,
                                                                  platform::ImageView* view) {
    return view->image();
}

std::optional<QRectF>
ReadBookViewController::imageZoomViewFinalFrameForView(platform::ImageZoomView* zoomView,
                                                       platform::ImageView* view) {
    // Measured against the parent controller, the one the picture is shown in, with this screen as
    // the fallback when it has no parent.
    platform::ViewController* parent = imageZoomViewParentViewController(zoomView);
    const QRectF bounds = (parent ? parent : this)->view()->bounds();
    const QSizeF picture = view->image().size();
    // A picture narrower than the screen is centred in its own size and not blown up: 300 by 200
    // in bounds of 400 by 800 gives (50, 300, 300, 200). One at least as wide as the bounds takes
    // all of them.
    if (picture.width() < bounds.width()) {
        return QRectF(std::floor((bounds.width() - picture.width()) / 2),
                      std::floor((bounds.height() - picture.height()) / 2), picture.width(),
                      picture.height());
    }
    return bounds;
}

platform::ViewController*
ReadBookViewController::imageZoomViewParentViewController(platform::ImageZoomView*) {
    return parentViewController();
}

QUrl ReadBookViewController::imageZoomViewMediaURLForView(platform::ImageZoomView*,
                                                          platform::ImageView* view) {
    // Only a LocalUIImageView carries the URL of its file; any other view answers with an empty
    // URL.
    const auto* picture = qobject_cast<LocalUIImageView*>(view);
    return picture ? picture->originalURL() : QUrl();
}

void ReadBookViewController::imageZoomViewWillShow(platform::ImageZoomView*, platform::ImageView*) {
    if (platform::PopoverPresenter* popover = currPopover()) {
        popover->dismissPopoverAnimated(true);
    }
    hideNoteStickPopover();
}

void ReadBookViewController::imageZoomViewSaveImage(platform::ImageZoomView*,
                                                    const platform::Image& image) {
    SavedToAlbum::qeb_saveToAlbum(image);
}

void ReadBookViewController::imageZoomViewShareImage(platform::ImageZoomView* zoomView,
                                                     const platform::Image& image) {
    auto* sheet = new platform::BlockActionSheet(text(kShareImageTitle));
    sheet->setCancelButtonWithTitle(text(kShareImageCancelTitle));
    // The choice is made some time after the sheet is built, and the screen may be closed in
    // between, so the handlers hold it weakly.
    const QPointer<ReadBookViewController> self(this);
    sheet->addButtonWithTitle(text(kShareToSinaTitle), [self, image] {
        if (self) {
            self->shareImageToSina(image);
        }
    });
    // The two messaging entries appear only when the app is installed; otherwise the sheet offers
    // Sina alone.
    if (platform::MessagingPlatformClient::shared().isAppInstalled()) {
        for (const qint64 channel : {kWXTimelineChannel, kWXSessionChannel}) {
            const char* title =
                channel == kWXTimelineChannel ? kShareToWXTimelineTitle : kShareToWXSessionTitle;
            sheet->addButtonWithTitle(text(title), [self, image, channel] {
                if (self) {
                    // The share type is noted before the sharing starts, as in shareImageToSina.
                    // Only the messaging entries add the watermark; Sina receives the picture as
                    // it is.
                    ShellManagers::shared().setShareTpye(kImageShareType);
                    self->shareToWx(qvfolian::imageByAddingQVFolianWaterMark(image), channel);
                }
            });
        }
    }
    imageShareSheet_ = sheet;
    // Shown inside the zoom view's content when there is one, because the full-screen picture
    // would otherwise lie between the sheet and the reader.
    sheet->showInView(zoomView ? zoomView->contentView() : view());
}

platform::View* ReadBookViewController::imageShareSheet() const {
    return imageShareSheet_;
}

void ReadBookViewController::shareImageToSina(const platform::Image& image) {
    ShellManagers& managers = ShellManagers::shared();
    // Without a valid login the tap only starts the login. The picture is not kept, so the reader
    // has to choose sharing again afterwards.
    if (!managers.isSinaAuthValid()) {
        managers.sinaLogIn();
        return;
    }
    managers.setShareTpye(kImageShareType);
    const std::shared_ptr<BookModel>& book = currentEbook();
    const QString title = book ? book->title() : QString();
    // An ID of 0 stands for no book, and the post then goes out with an empty link.
    const qint64 bookID = book ? book->bookID() : 0;
    managers.shareContentToSinaWeibo(text(kSinaImageTextFormat).arg(title), image,
                                     bookID > 0 ? QUrl(StoreMobileSite::ebookPage(bookID))
                                                : QUrl());
}

std::optional<ReadBookViewController::WXImageMessage>
ReadBookViewController::wxImageMessage(const platform::Image& image, qint64 channel) const {
    // Turning away other channels here lets the scene choice below treat whatever is not the
    // timeline as a session.
    if (channel != kWXTimelineChannel && channel != kWXSessionChannel) {
        return std::nullopt;
    }
    const std::shared_ptr<BookModel>& book = currentEbook();
    WXImageMessage message;
    message.title = text(kWXImageTitleFormat).arg(book ? book->title() : QString());
    message.imageData = image.jpegData(1.0);
    message.thumbData = Resizable::wxThumbDataWithCompressionQuality(image, kWXThumbQuality);
    message.scene = channel == kWXTimelineChannel ? kWXTimelineScene : kWXSessionScene;
    return message;
}

void ReadBookViewController::shareToWx(const platform::Image& image, qint64 channel) {
    if (!platform::MessagingPlatformClient::shared().isAppInstalled()) {
        return;
    }
    // The messaging client takes no messages here; the message is made all the same.
    wxImageMessage(image, channel);
}

// ---- The end of the book ----

ReadBookEndVC* ReadBookViewController::readEndVC() {
    // Without a current book nothing is made and the result is null, which callers have to check.
    // While one is held, the same screen is returned each time.
    if (!readEndVC_ && currentEbook()) {
        // Held by the screen until a presentation takes it; it goes with that presentation.
        readEndVC_ = new ReadBookEndVC(currentEbook(), this);
    }
    return readEndVC_;
}

platform::View* ReadBookViewController::bookEndView(platform::View* pageView, qint64) {
    // Makes the end screen ahead, while its placeholder page is being built, so it is ready when
    // onEndViewDidShow presents it. The view returned is just a page-sized area in the reader's
    // background colour.
    readEndVC();
    auto* end = new platform::View(pageView ? pageView->bounds() : view()->bounds());
    end->setBackgroundColor(
        ReaderManager::sharedManager().colorWithKey(ReaderManager::ReaderColorKeyBackground));
    return end;
}

void ReadBookViewController::onEndViewDidShow(EpubContentViewContainer*, platform::View*) {
    // Progress and statistics are stored first, so they are written even if the end screen is then
    // refused.
    saveLocalProgress();
    saveReadStatisticToDB();
    startToLogStatis();
    showReadBookEndVC();
}

void ReadBookViewController::showReadBookEndVC() {
    ReadBookEndVC* page = readEndVC();
    // Covers both the missing book and a moment at which the end screen cannot be presented; the
    // paging animation is left alone in either case.
    if (!page || !ReadBookEndVC::canPresentOver(*this, page)) {
        return;
    }
    RXExtention::dismissPagingAnimation();
    // The last page goes behind the end screen once it shows.
    const QPointer<ReadBookViewController> self(this);
    // The turn waits for the callback because doing it earlier would show the page moving before
    // the end screen covers it.
    ReadBookEndVC::presentOver(*this, page, [self] {
        if (self) {
            self->tapPressedAtLeft(false);
        }
    });
}

// ---- Audio tracks ----

void ReadBookViewController::setupAudioTrack() {
    ShellManagers& player = ShellManagers::shared();
    // The list has to be set up from the book before the count is read. A book without tracks, or
    // a screen without its top bar, leaves the audio button without a target.
    player.setupTrackListWithEpub(epub());
    if (player.audioTrackCount() <= 0 || !topNaviBar()) {
        return;
    }
    ReaderAudioBtn* audio = topNaviBar()->audioBtn();
    audio->addTarget(this, &ReadBookViewController::onTapAudioControlBtn,
                     platform::Control::TouchUpInside);
    // Registers the button among the objects that follow the reading theme, so its tint is updated
    // along with the background colour.
    changeableObjs()->push_back(VNThemeObj::target(audio, &ReaderAudioBtn::updateTintColor,
                                                   ReaderManager::ReaderColorKeyBackground));
}

void ReadBookViewController::onTapAudioControlBtn() {
    // The button can be tapped while the book is still loading; the track list is then not opened.
    if (!bookLoaded()) {
        return;
    }
    std::unique_ptr<platform::ViewController> list =
        ScreenFactory::shared().makeAudioControlVC(this);
    auto* navigation = new NKNavigationController(
        platform::NavigationController::barOfClass<PopupNavigationBar>());
    // The list's ownership is released here, so from now on the navigation controller is the only
    // one holding it.
    navigation->setViewControllers({list.release()}, false);
    navigation->setModalPresentationStyle(
        platform::ViewController::ModalPresentationStyle::FormSheet);
    // A refused presentation leaves the navigation controller with no owner, so it is deleted
    // here; once presented it must not be touched.
    if (!presentViewController(navigation, true)) {
        delete navigation;
    }
}
