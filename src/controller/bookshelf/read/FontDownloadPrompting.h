#pragma once
// The font downloads' banner over a book: it proposes the fonts a book asks for that the device
// lacks, and one tap downloads them all. The reading screen lays the banner out and handles the
// tap; this keeps the banner and the fonts it offers. The one installed at start proposes no
// font (the fonts worth proposing come with the downloads); setShared() installs another.
// Main thread only.

#include "data/ReaderFont.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

class FontDownloadPromptView;

namespace platform {
class Control;
}

class FontDownloadPrompting {
public:
    // The setting, in the reader settings hub, of a reader who asked never to be reminded.
    static constexpr char kShouldNotShowFontsToDownloadPromptKey[] =
        "ShouldNotShowFontsToDownloadPromptKey";
    // The question the banner's close button asks.
    static constexpr char kClosePromptTitle[] = "下载推荐字体";
    static constexpr char kClosePromptSubTitle[] =
        "亲，还可以在EPUB阅读设置页面点击中央->Aa(设置)->高级阅读设置,在弹出页面中下载推荐字体。";
    static constexpr char kNeverRemindTitle[] = "不再提醒";
    static constexpr char kRemindNextTimeTitle[] = "下次提醒";

    FontDownloadPrompting() = default;
    FontDownloadPrompting(const FontDownloadPrompting&) = delete;
    FontDownloadPrompting& operator=(const FontDownloadPrompting&) = delete;
    // Frees a banner that no view holds.
    virtual ~FontDownloadPrompting();

    // The installed one; one that proposes nothing until setShared() installs another.
    static FontDownloadPrompting& shared();
    // nullptr: back to the one that proposes nothing.
    static void setShared(std::unique_ptr<FontDownloadPrompting> prompting);

    // Whether the reader asked never to be reminded.
    static bool shouldNotShowFontsToDownloadPrompt();
    // Stores the setting in the hub's settings file at once.
    static void setShouldNotShowFontsToDownloadPrompt(bool shouldNot);
    // The font to propose for a family a book asks for; none here.
    virtual std::optional<ReaderFont> needToDownloadFont(const QString& family);
    // Makes the banner, once; its close button asks onTapClosePrompt() of the installed one.
    void setupDownloadPromptView();
    // The banner while there is one.
    FontDownloadPromptView* fdPromptView() const;
    // Adds a font to the ones offered (a font of the same id only once) and titles the banner
    // with the size of them all.
    void addFontToDownload(const ReaderFont& font);
    const std::vector<ReaderFont>& fontsToDownload() const { return fontsToDownload_; }
    // Asks the hub to download every font offered, then forgets the banner and the fonts.
    void startToDownloadPromptFonts();
    // The close button's question: never remind again (stored at once) or remind next time;
    // either answer takes the banner away, and a tap on the banner's own close button also
    // drops the fonts offered.
    void onTapClosePrompt(platform::Control* sender);

private:
    void closePrompt(platform::Control* sender);
    void forgetPromptView();

    QPointer<FontDownloadPromptView> fdPromptView_;
    std::vector<ReaderFont> fontsToDownload_;
};
