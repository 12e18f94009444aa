/*
 * Keeps one replaceable prompting object that owns a banner and the list of fonts behind it. Fonts
 * enter through addFontToDownload(), which retitles the banner, and leave either by being handed
 * to ReaderManager or by being dropped when the banner's close button is confirmed. The close path
 * runs from the button through a question dialog to closePrompt(). The "never remind" choice lives
 * in the reader settings, not in this object, so it survives a change of the installed one.
 */
#include "controller/bookshelf/read/FontDownloadPrompting.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "reader-tools/FontDownloadPromptView.h"
#include "ui/QVBaseToastView.h"
#include "ui/QVOptionalToastView.h"

#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<FontDownloadPrompting>& installedPrompting() {
    static std::unique_ptr<FontDownloadPrompting> prompting;
    return prompting;
}

} // namespace

FontDownloadPrompting::~FontDownloadPrompting() {
    forgetPromptView();
}

FontDownloadPrompting& FontDownloadPrompting::shared() {
    auto& prompting = installedPrompting();
    if (!prompting) {
        prompting = std::make_unique<FontDownloadPrompting>();
    }
    return *prompting;
}

void FontDownloadPrompting::setShared(std::unique_ptr<FontDownloadPrompting> prompting) {
    // Assigning destroys the former object, whose destructor lets go of its banner; references
    // obtained earlier from shared() dangle after this.
    installedPrompting() = std::move(prompting);
}

bool FontDownloadPrompting::shouldNotShowFontsToDownloadPrompt() {
    return ReaderManager::sharedManager()
        .settings()
        .value(QString::fromLatin1(kShouldNotShowFontsToDownloadPromptKey))
        .toBool();
}

void FontDownloadPrompting::setShouldNotShowFontsToDownloadPrompt(bool shouldNot) {
    ReaderManager& reader = ReaderManager::sharedManager();
    reader.settings().insert(QString::fromLatin1(kShouldNotShowFontsToDownloadPromptKey),
                             shouldNot);
    reader.saveSettings();
}

std::optional<ReaderFont> FontDownloadPrompting::needToDownloadFont(const QString&) {
    return std::nullopt;
}

void FontDownloadPrompting::setupDownloadPromptView() {
    if (fdPromptView_) {
        return;
    }
    // The banner starts without a superview, so until a screen adds it to a view,
    // forgetPromptView() is what frees it.
    auto* banner = new FontDownloadPromptView();
    banner->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight |
                                platform::View::FlexibleTopMargin);
    // The installed one at the time of the tap: the banner may outlive the one that made it.
    banner->closeButton()->addAction(
        [](platform::Control* sender, platform::Event*) {
            FontDownloadPrompting::shared().onTapClosePrompt(sender);
        },
        platform::Control::TouchUpInside);
    fdPromptView_ = banner;
}

FontDownloadPromptView* FontDownloadPrompting::fdPromptView() const {
    return fdPromptView_;
}

void FontDownloadPrompting::addFontToDownload(const ReaderFont& font) {
    // Fonts are matched by sid alone, and a duplicate returns before the title is recomputed.
    const bool listed = std::any_of(fontsToDownload_.begin(), fontsToDownload_.end(),
                                    [&](const ReaderFont& f) { return f.sid() == font.sid(); });
    if (listed) {
        return;
    }
    fontsToDownload_.push_back(font);
    if (fdPromptView_) {
        fdPromptView_->setTitle(
            FontDownloadPromptView::promptTitleWithSize(ReaderFont::fontsSize(fontsToDownload_)));
    }
}

void FontDownloadPrompting::startToDownloadPromptFonts() {
    // Looping over a copy keeps the iteration valid even if starting a download changes
    // fontsToDownload_.
    const std::vector<ReaderFont> fonts = fontsToDownload_;
    for (const ReaderFont& font : fonts) {
        ReaderManager::sharedManager().startToDownloadFont(font);
    }
    forgetPromptView();
    fontsToDownload_.clear();
}

void FontDownloadPrompting::onTapClosePrompt(platform::Control* sender) {
    // The button can be destroyed while the question is open, so both answers hold it weakly and
    // closePrompt() may receive null.
    const QPointer<platform::Control> tapped(sender);
    std::unique_ptr<QVOptionalToastView> question(QVBaseToastView::toastViewOptionWithTitle(
        QString::fromUtf8(kClosePromptTitle), QString::fromUtf8(kClosePromptSubTitle),
        QVToastButtonItem{QString::fromUtf8(kNeverRemindTitle),
                          [tapped] {
                              setShouldNotShowFontsToDownloadPrompt(true);
                              FontDownloadPrompting::shared().closePrompt(tapped);
                          }},
        QVToastButtonItem{QString::fromUtf8(kRemindNextTimeTitle),
                          [tapped] { FontDownloadPrompting::shared().closePrompt(tapped); }}));
    question->show();
    // A shown dialog belongs to its window.
    if (question->superview()) {
        question.release();
    }
}

void FontDownloadPrompting::closePrompt(platform::Control* sender) {
    // This comparison needs the banner pointer, so it comes before forgetPromptView() clears it.
    // Any other sender, or null, leaves the offered fonts listed.
    if (fdPromptView_ && sender && sender == fdPromptView_->closeButton()) {
        fontsToDownload_.clear();
    }
    // Removal has to come first: forgetPromptView() frees only a banner without a superview, and
    // after it the pointer is gone, so the banner would stay on screen.
    if (fdPromptView_) {
        fdPromptView_->removeFromSuperview();
    }
    forgetPromptView();
}

void FontDownloadPrompting::forgetPromptView() {
    if (fdPromptView_ && !fdPromptView_->superview()) {
        // Deferred deletion lets banner code that is still running up the call stack finish first.
        fdPromptView_->deleteLater();
    }
    fdPromptView_ = nullptr;
}
