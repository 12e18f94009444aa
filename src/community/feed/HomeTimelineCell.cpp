/*
 * Builds the shared part of a community row: the author line, then a toolbar in the list form or a
 * script-free web page for the body in the detail form. setTweet() stores the entry first, because
 * the toolbar and page steps it then calls read the stored one. webViewHTML() cleans or escapes
 * the body, adds links and finally cuts it into paragraphs behind a grey kind prefix. Each link
 * step makes a fresh mask of the characters outside tags and links, so it leaves the links of the
 * step before alone. Taps go to a weakly held delegate.
 */
#include "src/community/feed/HomeTimelineCell.h"

#include "src/community/people/UserAvatarBtn.h"
#include "src/community/people/UserNameLinkBtn.h"
#include "src/community/posts/TweetBookView.h"
#include "src/community/posts/TweetButtomToolbar.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/ui/ChineseTextFont.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/util/DateUtil.h"
#include "src/util/HTMLSanitizer.h"
#include "src/util/QEBConstants.h"

#include "platform/components/WebView.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QUrl>

#include <cmath>
#include <vector>

namespace {

constexpr char kHtcFontFamily[] = "HelveticaNeue";
// The name gives up as much width as the time label takes, so both fit on one line; a wider time
// label needs a larger reserve.
constexpr double kHtcNameWidthReserve = 90;
constexpr double kHtcTimeWidth = 90;

// A5 is 165, the value of kPrefixGrey, so the prefix has the same colour in the page as in the
// list labels.
constexpr char kHtcPrefixFontFormat[] = "<font color='#A5A5A5'>%1</font>";
constexpr char kHtcURLLinkFormat[] = "<a href='%1'>%2</a>";
constexpr char kHtcMentionLinkFormat[] = "<a class='name' href='/users/n/%1'>@%2</a>";
// The opening mark is written here because convertBooknameWithHyperLink() strips it; the closing
// mark is still part of both values.
constexpr char kHtcBookLinkFormat[] = "<a class='name' href='/search/books.json/q=%1'>《%2</a>";
constexpr char kHtcFirstParagraphFormat[] = "<p>%1%2</p>";
constexpr char kHtcParagraphFormat[] = "<p>%1</p>";
constexpr char kHtcNoteBoxFormat[] = "<div class='note'>%1</div>";
// Leaves the body open. The text is appended after arg() has run, so a percent sign in it is not
// read as a place marker, and kHtcDocumentEnd closes the page.
constexpr char kHtcDocumentFormat[] = "<html><head>%1</head><body>";
constexpr char kHtcDocumentFormatLang[] = "<html><head>%1</head><body lang=\"en\">";
constexpr char kHtcDocumentEnd[] = "</body></html>";

QColor htcGrey(int level) {
    return QColor(level, level, level);
}

QFont htcHelvetica(double size) {
    return ChineseTextFont::fontNamed(QString::fromLatin1(kHtcFontFamily), size);
}

// Marks the characters of `html` that are text outside any tag and outside any link, so that
// the link steps neither write into markup nor link inside a link.
std::vector<bool> htcLinkableText(const QString& html) {
    // One flag per UTF-16 unit, false at first, so the tags the loop jumps over stay closed to
    // links. For "a<a href='x'>b</a>c" positions 0 and 18 end up true; the b at 13 lies inside the
    // link.
    std::vector<bool> linkable(size_t(html.size()), false);
    // Group 1 holds the slash of a closing tag, group 2 the tag name. The second branch takes
    // comments and doctypes, which leave both groups empty and so do not change the link depth.
    static const QRegularExpression tag(
        QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9]*)[^>]*>|<[!?][^>]*>"));
    int anchorDepth = 0;
    qsizetype position = 0;
    auto it = tag.globalMatch(html);
    while (position < html.size()) {
        QRegularExpressionMatch match;
        if (it.hasNext()) {
            match = it.next();
        }
        // Behind the last tag the text runs to the end of the string, so the tail is marked before
        // the loop breaks.
        const qsizetype tagStart = match.hasMatch() ? match.capturedStart() : html.size();
        for (qsizetype i = position; i < tagStart; ++i) {
            linkable[size_t(i)] = anchorDepth == 0;
        }
        if (!match.hasMatch()) {
            break;
        }
        // A stray closing tag stops at 0. At -1 plain text would count as linked, and the inside
        // of the next link as free.
        if (match.captured(2).compare(QLatin1String("a"), Qt::CaseInsensitive) == 0) {
            anchorDepth =
                match.captured(1).isEmpty() ? anchorDepth + 1 : std::max(0, anchorDepth - 1);
        }
        position = match.capturedEnd();
    }
    return linkable;
}

// One blocked character rejects the whole range, so a match that spans a tag is refused. The range
// must lie within the string the mask was made from; an empty range passes.
bool htcIsLinkable(const std::vector<bool>& linkable, qsizetype start, qsizetype length) {
    for (qsizetype i = start; i < start + length; ++i) {
        if (!linkable[size_t(i)]) {
            return false;
        }
    }
    return true;
}

// Replaces every linkable match of `pattern` in `text` by what `link` makes of it.
template <class MakeLink>
QString htcLinkMatches(const QString& text, const QRegularExpression& pattern, MakeLink link) {
    // The mask and the match offsets both refer to `text`, which stays unchanged while the result
    // grows in `out`.
    const std::vector<bool> linkable = htcLinkableText(text);
    QString out;
    qsizetype last = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        // A refused match leaves `last` where it is, so its text is copied as it stands with the
        // next piece or with the tail.
        if (!htcIsLinkable(linkable, match.capturedStart(), match.capturedLength())) {
            continue;
        }
        out += text.mid(last, match.capturedStart() - last);
        out += link(match.captured());
        last = match.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

// Percent encoding yields plain ASCII, so Latin-1 loses nothing. Quotes and slashes are encoded
// too, so a name can neither end the single-quoted href nor add a path step.
QString htcPercentEscaped(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString htcPrefixHTML(const char* prefix) {
    return QString::fromUtf8(kHtcPrefixFontFormat).arg(QString::fromUtf8(prefix));
}

// Gives whole numbers for the style rules: 16.4 becomes 16 and 16.5 becomes 17, as lround() rounds
// halves away from zero.
QString htcNumber(double value) {
    return QString::number(std::lround(value));
}

// The p rule is returned without its closing brace so that a caller can extend it:
// htcCommentStyle() appends a font entry and the brace, htcPostStyle() just the brace. Without it
// the rules that follow would be swallowed.
QString htcCommonRules(double fontSize, double lineHeight) {
    const QString f = htcNumber(fontSize);
    const QString l = htcNumber(lineHeight);
    return QStringLiteral("body{margin:0 0 0 0 ; background:transparent}") +
           QStringLiteral("p{line-height:%1px; font-size:%2px; color:#333333; margin:0 0 0 0; "
                          "background:transparent; white-space:pre-line; font-family:Helvetica "
                          "Neue; word-break: break-word; -webkit-hyphens:auto; hyphens: auto")
               .arg(l, f);
}

QString htcAnchorRule(double fontSize, double lineHeight) {
    return QStringLiteral("a{text-decoration: none; font-size:%1px; line-height:%2px; "
                          "font-family:Helvetica Neue; color:#007aff; font-weight:normal}")
        .arg(htcNumber(fontSize), htcNumber(lineHeight));
}

QString htcCommentStyle() {
    const double f = QEBConstants::timelineFontSize();
    const double l = QEBConstants::timelineFontLineHeight();
    return QStringLiteral("<style>") + htcCommonRules(f, l) +
           QStringLiteral("; font-family:Helvetica Neue}") + htcAnchorRule(f, l) +
           QStringLiteral(".fromchapter{font-size:12px; color:#737373}</style>");
}

QString htcPostStyle() {
    const double f = QEBConstants::timelineFontSize();
    const double l = QEBConstants::timelineFontLineHeight();
    const double g = QEBConstants::labelFontSize();
    return QStringLiteral("<style>") +
           QStringLiteral("h1{line-height:%1px; font-size:%2px; margin-left:0; margin-right:0; "
                          "font-family:Helvetica Neue; font-weight:bold}")
               .arg(htcNumber(l), htcNumber(f)) +
           QStringLiteral(
               "bk{line-height:%1px; font-size:%2px; margin-left:%3; font-family:Helvetica "
               "Neue; color:#333333; font-weight:bold}")
               .arg(htcNumber(l), htcNumber(f), htcNumber(-f / 2)) +
           htcCommonRules(f, l) + QStringLiteral("}") + htcAnchorRule(f, l) +
           QStringLiteral(".note{margin-top:12px; margin-bottom:12px; border-left:2px #CCCCCC "
                          "solid; margin-left:4px; color:#737373; font-family:Helvetica Neue}") +
           QStringLiteral(".note p{color:#737373; margin-left:%1px; font-family:Helvetica Neue}")
               .arg(htcNumber(g)) +
           QStringLiteral(".fromchapter{font-size:12px; color:#666666}</style>");
}

// The links of a body text: names, titles and addresses.
QString htcLinkedBody(const QString& html) {
    // Runs names, then titles, then addresses. In "《@ann》" the name becomes a link first; the
    // title match then covers tag characters and the mask refuses it, so no link is put around
    // another.
    return HomeTimelineCell::convertURLsWithHyperLink(
        HomeTimelineCell::convertBooknameWithHyperLink(
            HomeTimelineCell::convertMentionNamesWithHyperLink(html)));
}

} // namespace

// Lays out the author line, then makes either the toolbar or the web page, never both; null tests
// on those two members tell the forms apart later. A cell type other than CellTypeList gets the
// detail form. The view members are QPointers: they own nothing and turn null when their view is
// destroyed.
HomeTimelineCell::HomeTimelineCell(double width, const QString& identifier, qint32 cellType)
    : CustomSeperatorLineCell(CellStyle::Default, identifier)
    , cellType_(cellType)
    , cellWidth_(width) {
    contentView()->setFrame(QRectF(0, 0, width, kBaseCellHeight));
    mainWidth_ = width - QEBConstants::contentLeftMarginInTweet() -
                 QEBConstants::contentRightMarginInTweet();
    const double margin = QEBConstants::cellMargin();
    const double interval = QEBConstants::cellInterval();
    const double avatarSide = QEBConstants::avatarWidthInList();
    const double fontSize = QEBConstants::avatarFontSize();

    auto* avatar = new UserAvatarBtn(QRectF(margin, 2 * interval, avatarSide, avatarSide));
    avatar->addTarget(this, &HomeTimelineCell::onUserBtnPressed, platform::Control::TouchUpInside);
    contentView()->addSubview(avatar);
    userAvatarBtn_ = avatar;

    // QRectF::right() is x plus width, so the name starts one margin after the avatar. It is
    // centred on the avatar's height: a side of 40 and a font size of 14 put it 13 below the
    // avatar's top.
    auto* name = new UserNameLinkBtn(QRectF(avatar->frame().right() + margin,
                                            avatar->frame().top() + (avatarSide - fontSize) / 2,
                                            mainWidth_ - kHtcNameWidthReserve, fontSize));
    name->addTarget(this, &HomeTimelineCell::onUserBtnPressed, platform::Control::TouchUpInside);
    contentView()->addSubview(name);
    userNameLinkBtn_ = name;

    auto* time = new platform::Label(QRectF(
        width - QEBConstants::contentRightMarginInTweet() - kHtcTimeWidth,
        name->frame().top() + (name->frame().height() - fontSize) / 2, kHtcTimeWidth, fontSize));
    time->setFont(htcHelvetica(fontSize));
    time->setTextColor(htcGrey(kTimeGrey));
    time->setTextAlignment(platform::TextAlignment::Right);
    time->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(time);
    timeLbl_ = time;

    if (cellType_ == CellTypeList) {
        const double right = QEBConstants::contentRightMarginInTweet();
        // The top of 0 is provisional. Where the toolbar belongs depends on the entry's height, so
        // a subclass moves it during layout, as HomeTimelineCommentCell does.
        auto* toolbar = new TweetButtomToolbar(
            QRectF(right, 0, width - 2 * right, QEBConstants::bottomToolbarHeightInTweet()));
        toolbar->setIsShowTweetButtomToolbarBtns(true);
        contentView()->addSubview(toolbar);
        bottomToolbar_ = toolbar;
    } else {
        setBackgroundColor(htcGrey(kDetailBackgroundGrey));
        auto* page = new platform::WebView();
        page->setBackgroundColor(Qt::transparent);
        page->setPageBackgroundColor(Qt::transparent);
        // The head's page runs no script and loads nothing from the network: only the page
        // itself, which arrives inline.
        page->setJavaScriptEnabled(false);
        // The last test admits the address setWebViewProperties() gives the page. A relative image
        // address resolves against that base to a longer one, passes none of the three tests and
        // is refused.
        page->setRequestFilter([](const platform::WebViewRequest& request) {
            const QString scheme = request.url.scheme();
            return scheme == QLatin1String("data") || scheme == QLatin1String("about") ||
                   request.url == QUrl(QString::fromLatin1(kBodyBaseURL));
        });
        contentView()->addSubview(page);
        commentContentWebView_ = page;
    }
}

HomeTimelineCell::~HomeTimelineCell() = default;

UserAvatarBtn* HomeTimelineCell::userAvatarBtn() const {
    return userAvatarBtn_;
}

UserNameLinkBtn* HomeTimelineCell::userNameLinkBtn() const {
    return userNameLinkBtn_;
}

platform::Label* HomeTimelineCell::timeLbl() const {
    return timeLbl_;
}

platform::WebView* HomeTimelineCell::commentContentWebView() const {
    return commentContentWebView_;
}

TweetButtomToolbar* HomeTimelineCell::bottomToolbar() const {
    return bottomToolbar_;
}

void HomeTimelineCell::setTweet(const std::shared_ptr<RXTweetInfo>& tweet) {
    if (!tweet) {
        return;
    }
    // Stored before the calls below: updateBottomToolbar() and webViewHTML() read the member, and
    // a layout run from setWebViewProperties() reads it through tweet().
    tweet_ = tweet;
    const std::shared_ptr<RXUser>& user = tweet->user();
    if (user) {
        userAvatarBtn_->setImageWithURLPlaceholderImage(
            user->avatarURL(),
            platform::Image::named(QString::fromLatin1(RXUser::kDefaultAvatarResource)));
        if (user->isVmember()) {
            userAvatarBtn_->setUserRoleType(RXUser::RoleVMember);
        }
        userNameLinkBtn_->setNameAndRole(user->nickName(), user->roleType());
        // Computed again because a subclass may have called setMainWidth() after the constructor
        // sized the button.
        QRectF frame = userNameLinkBtn_->frame();
        frame.setWidth(mainWidth_ - kHtcNameWidthReserve);
        userNameLinkBtn_->setFrame(frame);
    }
    timeLbl_->setText(DateUtil::getFommatedDateString(tweet->createDt()));
    updateBottomToolbar();
    if (commentContentWebView_) {
        setWebViewProperties();
    }
}

void HomeTimelineCell::updateCell() {}

void HomeTimelineCell::updateBottomToolbar() {
    if (bottomToolbar_) {
        bottomToolbar_->setCommentWithTweet(tweet_);
    }
}

// The comment cell uses this for both the commenter's line and the quoted text, so a change here
// reaches both. The line limit has to match the one used to measure heights, or text is cut off or
// leaves a gap.
void HomeTimelineCell::setupKryAttrLbl(platform::RichTextLabel& label) {
    RichTextLabelHelper::setFontAndLineHeight(label, htcHelvetica(QEBConstants::avatarFontSize()),
                                              QEBConstants::timelineFontLineHeight());
    label.setTextColor(htcGrey(kBodyGrey));
    label.setNumberOfLines(int(QEBConstants::numOfLineInTimeline()));
    label.setVerticalAlignment(platform::RichTextLabel::VerticalAlignment::Top);
    label.setLineBreakMode(platform::LineBreakMode::TruncateTail);
    label.setTextAlignment(platform::TextAlignment::Left);
    label.setBackgroundColor(Qt::transparent);
    platform::RichTextAttributes token;
    token.foregroundColor = htcGrey(kTruncationGrey);
    label.setTruncationTokenStringAttributes(token);
    label.setUserInteractionEnabled(false);
    label.setClipsToBounds(false);
}

// The text up to and including the first bar must equal a known prefix, so "a｜b" stays plain. For
// "回复｜好书" the bar is at 2: the first format covers the 3 characters from 0, the second starts at 3
// with length 5 - 2 - 1 = 2.
void HomeTimelineCell::resetText(const QString& text, platform::RichTextLabel& label) {
    static const QSet<QString> prefixes = {
        QString::fromUtf8(kPrefixUnderline), QString::fromUtf8(kPrefixTweet),
        QString::fromUtf8(kPrefixShare),     QString::fromUtf8(kPrefixReview),
        QString::fromUtf8(kPrefixNote),      QString::fromUtf8(kPrefixReply),
    };
    static const QRegularExpression lineBreaks(QStringLiteral("[\\n\\r\\x{2028}]+"));
    // A run of breaks becomes one blank. This comes before the bar is looked up, since the format
    // offsets below count in the flattened text.
    QString flat = text;
    flat.replace(lineBreaks, QStringLiteral(" "));
    const qsizetype bar = flat.indexOf(QString::fromUtf8(kPrefixBar));
    if (bar < 0 || !prefixes.contains(flat.left(bar + 1))) {
        label.setText(flat);
        return;
    }
    // The formats taken from the label are dropped so that the two ranges below alone set the
    // colours. `rest` starts as a copy of `prefix`, so both keep the label's font and differ in
    // grey, 165 against the darker 115.
    platform::StyledText styled = label.attributedTextFromLabelAttributes(flat);
    styled.formats.clear();
    QTextCharFormat prefix;
    prefix.setFont(label.font());
    prefix.setForeground(htcGrey(kPrefixGrey));
    QTextCharFormat rest = prefix;
    rest.setForeground(htcGrey(kPrefixedTextGrey));
    styled.addFormat(0, int(bar + 1), prefix);
    styled.addFormat(int(bar + 1), int(flat.size() - bar - 1), rest);
    label.setAttributedText(styled);
}

// Gives an empty string for a missing or deleted entry and for one without text, which makes
// setWebViewProperties() load nothing. Replies are tested first, because for them the page shows
// the comment and not the body that type() would select.
QString HomeTimelineCell::webViewHTML() const {
    if (!tweet_ || tweet_->isDeleted()) {
        return QString();
    }
    QString body;
    QString passage;
    QString html;
    if (tweet_->isCommentTweet()) {
        html = QString::fromUtf8(kHtcDocumentFormat).arg(htcCommentStyle());
        const QString comment = tweet_->commentContent();
        if (!comment.isEmpty()) {
            // The comment is HTML as the composer sends it (escaped text and mention anchors):
            // kept to the harmless markup like a post's body before links are added.
            body = convertMentionNamesWithHyperLink(
                convertURLsWithHyperLink(HTMLSanitizer::sanitizedHTML(comment)));
            body = convertBooknameWithHyperLink(body);
            // Paragraphs come last, which keeps the prefix out of the link search. Addresses were
            // linked before names here, so an @name inside a linked address stays part of it.
            body = convertNewlineToHtml(body, htcPrefixHTML(kPrefixReply));
            html += body;
        }
    } else {
        // The page names its language because the style's `hyphens: auto` hyphenates by the rules
        // of the declared language.
        html = QString::fromUtf8(kHtcDocumentFormatLang).arg(htcPostStyle());
        switch (tweet_->type()) {
        case RXTweetInfo::TypeUserTweet:
            // Server HTML keeps only the harmless markup a post needs.
            body = convertNewlineToHtml(
                htcLinkedBody(HTMLSanitizer::sanitizedHTML(tweet_->content().toString())),
                htcPrefixHTML(kPrefixTweet));
            break;
        // These bodies are plain text and are escaped before links are added: "a<b" becomes
        // "a&lt;b", while the anchors put in afterwards stay markup. Escaping later would turn the
        // anchors into visible text.
        case RXTweetInfo::TypeBookShare:
        case RXTweetInfo::TypeBookReview:
            body = convertNewlineToHtml(htcLinkedBody(tweet_->bodyContentText().toHtmlEscaped()),
                                        htcPrefixHTML(tweet_->type() == RXTweetInfo::TypeBookShare
                                                          ? kPrefixShare
                                                          : kPrefixReview));
            break;
        case RXTweetInfo::TypeNote:
        case RXTweetInfo::TypeUnderline: {
            const auto note = tweet_->noteItem();
            const QString noteText = note ? note->noteContent() : QString();
            const QString digest = note ? note->digest() : QString();
            body = convertNewlineToHtml(htcLinkedBody(noteText.toHtmlEscaped()),
                                        htcPrefixHTML(kPrefixNote));
            // Must be read before the passage joins `body`. With a note text, that text carries
            // the prefix and the passage follows bare in its box; without one the passage carries
            // the underline prefix, whichever of the two types the entry has.
            const bool noteShown = !body.isEmpty();
            passage = convertNewlineToHtml(digest.toHtmlEscaped(),
                                           noteShown ? QString() : htcPrefixHTML(kPrefixUnderline));
            body +=
                passage.isEmpty() ? QString() : QString::fromUtf8(kHtcNoteBoxFormat).arg(passage);
            break;
        }
        default:
            break;
        }
        html += body;
    }
    // convertNewlineToHtml() drops the prefix along with an empty text, so an entry without words
    // ends here and not as a page that holds just a prefix.
    if (body.isEmpty() && passage.isEmpty()) {
        return QString();
    }
    return html + QString::fromUtf8(kHtcDocumentEnd);
}

void HomeTimelineCell::setWebViewProperties() {
    if (!commentContentWebView_ || !tweet_ || tweet_->isDeleted()) {
        return;
    }
    const QString html = webViewHTML();
    if (!html.isEmpty()) {
        commentContentWebView_->loadHTMLString(html, QUrl(QString::fromLatin1(kBodyBaseURL)));
    }
    // Pending layout runs now, inside the base setTweet() and so before a subclass has filled its
    // own views; a subclass's layoutSubviews() has to cope with that.
    layoutIfNeeded();
}

QString HomeTimelineCell::convertURLsWithHyperLink(const QString& text) {
    const std::vector<bool> linkable = htcLinkableText(text);
    QString out;
    qsizetype last = 0;
    // Copies and skips like htcLinkMatches(), with ranges from the detector in place of a pattern.
    // The ranges must rise without overlap, or the pieces cut at `last` would repeat text.
    for (const auto& link : platform::RichTextLabel::detectedWebLinks(text)) {
        if (!htcIsLinkable(linkable, link.range.location, link.range.length)) {
            continue;
        }
        // The encoded form is both target and visible text, so an address ending in 书 shows
        // %E4%B9%A6. Passing both values in one arg() call keeps such percent signs from being
        // read as place markers, which chained calls would not.
        const QString address = link.url.toString(QUrl::FullyEncoded);
        out += text.mid(last, link.range.location - last);
        out += QString::fromUtf8(kHtcURLLinkFormat).arg(address, address);
        last = link.range.location + link.range.length;
    }
    out += text.mid(last);
    return out;
}

QString HomeTimelineCell::convertMentionNamesWithHyperLink(const QString& text) {
    static const QRegularExpression mention(QStringLiteral("@[A-Za-z0-9_\\-\\x{4e00}-\\x{9fa5}]+"),
                                            QRegularExpression::CaseInsensitiveOption);
    return htcLinkMatches(text, mention, [](const QString& match) {
        // The name ends at the first character outside the pattern's class: "@ann_1, hi" gives
        // ann_1 and the address /users/n/ann_1. The @ is cut off because the format writes its
        // own.
        const QString name = match.mid(1);
        return QString::fromUtf8(kHtcMentionLinkFormat).arg(htcPercentEscaped(name), name);
    });
}

QString HomeTimelineCell::convertBooknameWithHyperLink(const QString& text) {
    // At least one character is required, so 《》 stays plain. The look-ahead passes over a title
    // that directly ends an existing link.
    static const QRegularExpression title(QStringLiteral("《[^》]+》(?!</a>)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return htcLinkMatches(text, title, [](const QString& match) {
        // For 《Dune》 the value is "Dune》": the address ends in q=Dune%E3%80%8B, and the visible
        // title is whole again once the format adds the opening mark.
        const QString rest = match.mid(1);
        return QString::fromUtf8(kHtcBookLinkFormat).arg(htcPercentEscaped(rest), rest);
    });
}

// Empty pieces are dropped, so blank lines vanish and a CR LF pair counts as one break. The prefix
// goes to the first piece that has text: "\na\r\nb" with prefix P gives "<p>Pa</p><p>b</p>".
QString HomeTimelineCell::convertNewlineToHtml(const QString& text, const QString& typeStr) {
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}]"));
    QString out;
    bool first = true;
    for (const QString& piece : text.split(lineBreak)) {
        if (piece.isEmpty()) {
            continue;
        }
        out += first ? QString::fromUtf8(kHtcFirstParagraphFormat).arg(typeStr, piece)
                     : QString::fromUtf8(kHtcParagraphFormat).arg(piece);
        first = false;
    }
    return out;
}

// Virtual, and the constructor registers it by member pointer, so a tap on the author line reaches
// a subclass's override where there is one.
void HomeTimelineCell::onUserBtnPressed(platform::Control* sender) {
    TweetCellActionDelegate* listener = delegate_.get();
    if (listener && tweet_ && tweet_->user()) {
        listener->onUserBtnPressed(sender, tweet_->user());
    }
}

// Static, so a subclass hides it and does not override it: the caller has to name the class of the
// entry's kind, or it gets this fixed 250.
double HomeTimelineCell::cellHeightForTweet(const std::shared_ptr<RXTweetInfo>&, double, qint32) {
    return kBaseCellHeight;
}

// The main width is read once, here, so a subclass that changes it must call setMainWidth() first.
// The returned card already sits in the content view.
TweetBookView* HomeTimelineCell::addLargeBookCard(double left, double top) {
    auto* card = new TweetBookView(QRectF(left, top, mainWidth(), TweetBookView::largeViewHeight()),
                                   TweetBookView::TypeLarge);
    card->addTargetAndAction(this, [this](TweetBookView* sender) { onBookLinkBtnPressed(sender); });
    contentView()->addSubview(card);
    return card;
}

// The book is read from the card at the moment of the tap, so a card reused for another entry
// reports its current book.
void HomeTimelineCell::onBookLinkBtnPressed(TweetBookView* sender) {
    if (TweetCellActionDelegate* listener = delegate(); listener && sender) {
        listener->onBookBtnPressed(sender, sender->book());
    }
}
