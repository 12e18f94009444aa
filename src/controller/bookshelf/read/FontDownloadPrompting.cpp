#include "controller/bookshelf/read/FontDownloadPrompting.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "reader-tools/FontDownloadPromptView.h"

#include <algorithm>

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
    installedPrompting() = std::move(prompting);
}

bool FontDownloadPrompting::shouldNotShowFontsToDownloadPrompt() {
    return ReaderManager::sharedManager()
        .settings()
        .value(QString::fromLatin1(kShouldNotShowFontsToDownloadPromptKey))
        .toBool();
}

std::optional<ReaderFont> FontDownloadPrompting::needToDownloadFont(const QString&) {
    return std::nullopt;
}

void FontDownloadPrompting::setupDownloadPromptView() {
    if (fdPromptView_) {
        return;
    }
    auto* banner = new FontDownloadPromptView();
    banner->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight |
                                platform::View::FlexibleTopMargin);
    fdPromptView_ = banner;
}

FontDownloadPromptView* FontDownloadPrompting::fdPromptView() const {
    return fdPromptView_;
}

void FontDownloadPrompting::addFontToDownload(const ReaderFont& font) {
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
    const std::vector<ReaderFont> fonts = fontsToDownload_;
    for (const ReaderFont& font : fonts) {
        ReaderManager::sharedManager().startToDownloadFont(font);
    }
    forgetPromptView();
    fontsToDownload_.clear();
}

void FontDownloadPrompting::forgetPromptView() {
    if (fdPromptView_ && !fdPromptView_->superview()) {
        fdPromptView_->deleteLater();
    }
    fdPromptView_ = nullptr;
}
