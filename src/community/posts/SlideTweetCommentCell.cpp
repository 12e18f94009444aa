/*
 * Shows one comment as a row, and works out its height and its links. resetCommentInfo fills the
 * avatar, name, time and text; displayText makes the visible string and detectedLinks finds ranges
 * on that same string, so both must prepare the content by the same steps in the same order. The
 * row's label and the scratch label used for measuring both go through setupTextLabel and
 * fillTextLabel, which keeps measured and drawn text alike. layoutSubviews places the text under
 * the avatar. Taps on the avatar or name hand the commenter to the delegate; link taps go through
 * openLink, which picks the delegate call from the address.
 */
#include "src/community/posts/SlideTweetCommentCell.h"

#include "src/community/people/UserAvatarBtn.h"
#include "src/community/people/UserNameLinkBtn.h"
#include "src/data/BookModel.h"
#include "src/data/RXCommentInfo.h"
#include "src/data/RXUser.h"
#include "src/ui/ChineseTextFont.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/util/DateUtil.h"
#include "src/util/HTMLPlainText.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Label.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace {

const QColor kStLinkColor(0, 153, 255);
// The alpha is 0.3 of 255, which the cast cuts from 76.5 to 76.
const QColor kStPressedLinkFill(215, 212, 209, int(0.3 * 255));
constexpr qreal kStPressedLinkRadius = 5;

QColor stGrey(int level) {
    return QColor(level, level, level);
}

QFont stTextFont() {
    return ChineseTextFont::fontNamed(QString::fromLatin1(SlideTweetCommentCell::kFontFamily),
                                      QEBConstants::timelineFontSize());
}

// The constructor, the height measurement and layoutSubviews all take the text width from here; a
// row measured at one width and drawn at another would wrap differently from its height.
double stTextWidth(double cellWidth) {
    return cellWidth - QEBConstants::contentLeftMarginInTweet() -
           QEBConstants::contentRightMarginInTweet();
}

// White space and line breaks become blanks; blanks and tabs go from both ends.
QString stFlattened(const QString& content) {
    // Characters are replaced one for one, so only the trimming shortens the text: three line
    // breaks in the middle stay three blanks.
    QString flat = content;
    for (QChar& c : flat) {
        if (c.isSpace()) {
            c = QLatin1Char(' ');
        }
    }
    qsizetype start = 0;
    qsizetype end = flat.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // For text made of blanks only, start runs up to end, the second loop does nothing and the
    // result is empty.
    while (start < end && blank(flat.at(start))) {
        ++start;
    }
    while (end > start && blank(flat.at(end - 1))) {
        --end;
    }
    return flat.mid(start, end - start);
}

// Compiled once and used both for removing the tags and for walking over them. detectedLinks
// subtracts tag lengths to get positions, which works only while both steps match exactly the same
// tags.
const QRegularExpression& stAnchors() {
    static const QRegularExpression anchors(
        QString::fromLatin1(SlideTweetCommentCell::kAnchorPattern),
        QRegularExpression::CaseInsensitiveOption);
    return anchors;
}

// Percent-encoding turns a "/" inside the name into "%2F", so the name stays one path segment. The
// user branch of openLink relies on that when it splits the encoded address at "/".
QUrl stEscapedLink(const char* format, const QString& name) {
    return QUrl(QString::fromLatin1(format).arg(QString::fromLatin1(QUrl::toPercentEncoding(name))),
                QUrl::StrictMode);
}

// The address inside an opening tag: what follows its last "href", without the marks around.
QUrl stAnchorURL(const QString& tag) {
    // For "<a href='/books/12'>" the part after "href" is "='/books/12'>", and trimming these
    // marks from both ends leaves "/books/12". Trimming comes before decoding, so a mark written
    // as a character reference is kept as part of the address.
    static const QString trimmed = QStringLiteral("=' <>");
    QString address = tag.mid(tag.lastIndexOf(QLatin1String("href")) + 4);
    qsizetype start = 0;
    qsizetype end = address.size();
    while (start < end && trimmed.contains(address.at(start))) {
        ++start;
    }
    while (end > start && trimmed.contains(address.at(end - 1))) {
        --end;
    }
    // The attribute's value is HTML too: "&amp;" in it is a "&" of the address.
    return QUrl(HTMLPlainText::decodedReferences(address.mid(start, end - start)));
}

} // namespace

SlideTweetCommentCell::SlideTweetCommentCell(double width, const QString& identifier)
    : CustomSeperatorLineCell(CellStyle::Default, identifier) {
    contentView()->setFrame(QRectF(0, 0, width, kBaseHeight));
    const double margin = QEBConstants::cellMargin();
    const double interval = QEBConstants::cellInterval();
    const double avatarSide = QEBConstants::avatarWidthInList();
    const double left = QEBConstants::contentLeftMarginInTweet();
    const double textWidth = stTextWidth(width);

    auto* avatar = new UserAvatarBtn(QRectF(margin, margin, avatarSide, avatarSide));
    avatar->addTarget(this, &SlideTweetCommentCell::onUserBtnPressed,
                      platform::Control::TouchUpInside);
    contentView()->addSubview(avatar);
    userAvatarBtn_ = avatar;

    auto* name = new UserNameLinkBtn(QRectF(left, interval + avatar->frame().top() - kNameTopShift,
                                            textWidth, QEBConstants::timelineFontSize()));
    name->setMaxWidth(textWidth);
    name->addTarget(this, &SlideTweetCommentCell::onUserBtnPressed,
                    platform::Control::TouchUpInside);
    contentView()->addSubview(name);
    userNameBtn_ = name;

    auto* time = new platform::Label(
        QRectF(left, name->frame().bottom() + kTimeGap, textWidth, QEBConstants::labelFontSize()));
    time->setFont(platform::systemFont(QEBConstants::labelFontSize()));
    time->setTextColor(stGrey(kTimeGrey));
    time->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(time);
    timeLbl_ = time;

    // Starts at the top with no height because both depend on the comment: resetCommentInfo
    // measures the height and layoutSubviews moves the label below the avatar.
    auto* text = new platform::RichTextLabel(QRectF(left, 0, textWidth, 0));
    setupTextLabel(*text);
    text->setDelegate(this);
    contentView()->addSubview(text);
    basicContentView_ = text;
}

SlideTweetCommentCell::~SlideTweetCommentCell() = default;

void SlideTweetCommentCell::setupTextLabel(platform::RichTextLabel& label) {
    label.setEnabledTextCheckingTypes(platform::RichTextLabel::TextCheckingTypeLink);
    RichTextLabelHelper::setFontAndLineHeight(label, stTextFont(),
                                              QEBConstants::timelineFontLineHeight());
    label.setTextColor(stGrey(kTextGrey));
    // Zero sets no line limit, so a long comment wraps in full and its measured height covers all
    // of its lines.
    label.setNumberOfLines(0);
    label.setVerticalAlignment(platform::RichTextLabel::VerticalAlignment::Top);
    label.setLineBreakMode(platform::LineBreakMode::WordWrap);
    label.setBackgroundColor(Qt::transparent);
}

QString SlideTweetCommentCell::displayText(const QString& content) {
    // Tags are removed before decoding, so "Hi <a href='/books/1'>A</a> &lt;b&gt;" becomes "Hi A
    // <b>". Decoding first would turn typed markup into real tags and remove it too.
    return HTMLPlainText::decodedReferences(stFlattened(content).remove(stAnchors()));
}

std::vector<SlideTweetCommentCell::Link>
SlideTweetCommentCell::detectedLinks(const QString& content) {
    // Every link is found on the text as the server keeps it: the anchors on the tagged text,
    // the names and titles on the text without tags but with its references, so that a typed
    // "&lt;a href=...&gt;" stays text. `shown` maps each position of that text onto the
    // decoded text the row shows.
    const QString tagged = stFlattened(content);
    const QString bare = QString(tagged).remove(stAnchors());
    std::vector<qsizetype> shown;
    const QString text = HTMLPlainText::decodedReferences(bare, &shown);
    const auto onText = [&shown](qsizetype start, qsizetype length) {
        // The end is looked up as a position of its own, because a reference shrinks when decoded:
        // in "A&amp;B" the "B" moves from index 6 to 2. For a match at the very end, start +
        // length equals bare.size(), so the map needs an entry for that position as well.
        const qsizetype from = shown[size_t(start)];
        return platform::TextRange{from, shown[size_t(start + length)] - from};
    };
    std::vector<Link> links;
    // 1. @names.
    static const QRegularExpression names(QString::fromLatin1(kNamePattern),
                                          QRegularExpression::CaseInsensitiveOption);
    for (auto it = names.globalMatch(bare); it.hasNext();) {
        const auto match = it.next();
        const platform::TextRange range = onText(match.capturedStart(), match.capturedLength());
        // The "@" stays in the tappable range but not in the address: "@Tom" leads to
        // "/users/n/Tom".
        links.push_back({range, stEscapedLink(kUserPathFormat,
                                              text.mid(range.location + 1, range.length - 1))});
    }
    // 2. Book titles, brackets included; the search takes the decoded title.
    static const QRegularExpression titles(QString::fromUtf8(kTitlePattern),
                                           QRegularExpression::CaseInsensitiveOption);
    for (auto it = titles.globalMatch(bare); it.hasNext();) {
        const auto match = it.next();
        const platform::TextRange range = onText(match.capturedStart(), match.capturedLength());
        // The range covers both brackets and the address neither, hence the 2 taken off the
        // length. "《A&amp;B》" is decoded first, so the search is for "A&B", sent as "A%26B".
        links.push_back({range, stEscapedLink(kSearchPathFormat,
                                              text.mid(range.location + 1, range.length - 2))});
    }
    // 3. The server's anchors, moved onto the text without tags: P counts the tag characters
    // of finished outer anchors, Q those inside the current outer anchor.
    struct Open {
        qsizetype start;
        qsizetype length;
    };
    std::vector<Open> open;
    qsizetype p = 0;
    qsizetype q = 0;
    for (auto it = stAnchors().globalMatch(tagged); it.hasNext();) {
        const auto match = it.next();
        if (!match.captured().startsWith(QLatin1String("</"))) {
            // Opening tags wait on this stack until a closing tag arrives, so the last entry is
            // the innermost open anchor.
            open.push_back({match.capturedStart(), match.capturedLength()});
            continue;
        }
        if (open.empty()) {
            continue;
        }
        // c is the number of tag characters ahead of the anchor's text. In "ab<a
        // href='/b'>cd</a>ef<a href='/c'>gh</a>" each opening tag has 13 characters. The first
        // text begins at 15, and 15 - 13 gives 2, the place of "cd" in "abcdefgh".
        qsizetype c = p;
        for (const Open& tag : open) {
            c += tag.length;
        }
        const Open o = open.back();
        open.pop_back();
        const qsizetype oEnd = o.start + o.length;
        const qsizetype start = oEnd - c;
        const qsizetype length = match.capturedStart() - oEnd - q;
        // Keeps both lookups in onText inside the position map; a range that does not fit the bare
        // text gets no link.
        if (start >= 0 && length >= 0 && start + length <= bare.size()) {
            links.push_back({onText(start, length), stAnchorURL(tagged.mid(o.start, o.length))});
        }
        q += o.length + match.capturedLength();
        // The outermost anchor is finished, so its tags now count for everything after it. In the
        // example above p becomes 13 + 4 = 17, and the second text, at 36, lands at 36 - (17 + 13)
        // = 6, where "gh" stands.
        if (open.empty()) {
            p += q;
            q = 0;
        }
    }
    return links;
}

void SlideTweetCommentCell::fillTextLabel(platform::RichTextLabel& label, const QString& content) {
    const QString text = displayText(content);
    label.setText(text);
    if (!text.isEmpty()) {
        // The text's own look in the link colour, without underline; pressed links get a
        // rounded grey fill.
        platform::RichTextAttributes link;
        link.foregroundColor = kStLinkColor;
        link.font = platform::systemFont(QEBConstants::timelineFontSize());
        link.underline = false;
        label.setLinkAttributes(link);
        label.setInactiveLinkAttributes(link);
        platform::RichTextAttributes pressed = link;
        pressed.backgroundFillColor = kStPressedLinkFill;
        pressed.backgroundCornerRadius = kStPressedLinkRadius;
        label.setActiveLinkAttributes(pressed);
        label.setText(text);
    }
    // The ranges are positions in the text set above, so the links go in after it and must come
    // from the same content.
    for (const Link& found : detectedLinks(content)) {
        label.addLinkToURL(found.url, found.range);
    }
}

void SlideTweetCommentCell::resetCommentInfo(const std::shared_ptr<RXCommentInfo>& comment, bool) {
    // The comparison is by pointer: an object changed in place and passed again is not redrawn,
    // while a new object with the same content is.
    if (!comment || comment == comment_) {
        return;
    }
    comment_ = comment;
    if (const std::shared_ptr<RXUser>& user = comment->user()) {
        userNameBtn_->setNameAndRole(user->nickName(), user->roleType());
        userAvatarBtn_->setImageWithURLPlaceholderImage(
            user->avatarURL(),
            platform::Image::named(QString::fromLatin1(RXUser::kDefaultAvatarResource)));
        userAvatarBtn_->setUserRoleType(user->roleType());
    }
    timeLbl_->setText(DateUtil::getFommatedDateString(comment->createDt()));
    // True only while the label is being filled, so isDetectingUserNameAndBookName() tells callers
    // whether that work is running.
    isDetectingUserNameAndBookName_ = true;
    fillTextLabel(*basicContentView_, comment->content());
    isDetectingUserNameAndBookName_ = false;
    QRectF frame = basicContentView_->frame();
    frame.setHeight(basicContentView_->sizeThatFits(QSizeF(frame.width(), 0)).height());
    basicContentView_->setFrame(frame);
    // Only the height was set here; the label's top is worked out in the layout pass this asks
    // for.
    setNeedsLayout();
}

double
SlideTweetCommentCell::requiredRowHeightInTableView(const std::shared_ptr<RXCommentInfo>& comment,
                                                    double cellWidth) {
    // The scratch label gets the same width, look and links as the row's own, so it wraps in the
    // same places. A null comment is measured as empty text.
    platform::RichTextLabel scratch(QRectF(0, 0, stTextWidth(cellWidth), 0));
    setupTextLabel(scratch);
    fillTextLabel(scratch, comment ? comment->content() : QString());
    // The extra leading that the fixed line height adds to the font's own spacing. It is taken off
    // once, and the result is held at zero or more.
    const double spacing =
        QEBConstants::timelineFontLineHeight() - QFontMetricsF(stTextFont()).lineSpacing();
    const double text =
        scratch.text().isEmpty()
            ? 0
            : std::max(0.0,
                       scratch.sizeThatFits(QSizeF(scratch.frame().width(), 0)).height() - spacing);
    const double interval = QEBConstants::cellInterval();
    // Must stay in step with layoutSubviews, which starts the text two intervals below the avatar;
    // with text, that leaves two more beneath it. With a margin of 10, an avatar of 40, an
    // interval of 5 and 60 of text, the row is 60 + 5 + 10 + 40 + 15 = 130 high; without text it
    // is 65.
    return text + (text > 0 ? interval : 0) + QEBConstants::cellMargin() +
           QEBConstants::avatarWidthInList() + 3 * interval;
}

void SlideTweetCommentCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    QRectF frame = basicContentView_->frame();
    frame.moveTop(userAvatarBtn_->frame().bottom() + 2 * QEBConstants::cellInterval());
    // The text wraps at the width the row has now, which is the width its height was measured
    // for; a cell made before its table had its final width would otherwise keep a wider line.
    const double textWidth = stTextWidth(contentView()->bounds().width());
    // A width of zero or less, from a row that has no real size yet, leaves the label as it was. A
    // new width moves the line breaks, so the height is measured again.
    if (textWidth > 0 && !qFuzzyCompare(frame.width(), textWidth)) {
        frame.setWidth(textWidth);
        basicContentView_->setFrame(frame);
        frame.setHeight(basicContentView_->sizeThatFits(QSizeF(frame.width(), 0)).height());
    }
    basicContentView_->setFrame(frame);
}

void SlideTweetCommentCell::onUserBtnPressed(platform::Control* sender) {
    // Before the first resetCommentInfo there is no commenter to report, so taps are ignored then,
    // as they are without a delegate.
    if (TweetCellActionDelegate* const target = delegate(); target && comment_) {
        target->onUserBtnPressed(sender, comment_->user());
    }
}

void SlideTweetCommentCell::attributedLabelDidSelectLinkWithURL(platform::RichTextLabel*,
                                                                const QUrl& url) {
    openLink(delegate(), url);
}

void SlideTweetCommentCell::openLink(TweetCellActionDelegate* delegate, const QUrl& url) {
    if (!delegate) {
        return;
    }
    const QString relative = url.toString(QUrl::FullyEncoded);
    if (relative.startsWith(QLatin1String(kUsersPrefix))) {
        // The leading "/" makes the first part empty: "/users/n/Tom" splits into "", "users", "n"
        // and "Tom". The name is decoded only after the split. Other addresses under this prefix
        // open nothing.
        const QStringList parts = relative.split(QLatin1Char('/'));
        if (parts.size() >= 4 && parts.at(2) == QLatin1String(kNameMarker)) {
            delegate->onUserBtnPressed(
                nullptr, RXUser::initWithUserName(QUrl::fromPercentEncoding(parts.at(3).toUtf8())));
        }
        return;
    }
    if (relative.startsWith(QLatin1String(kBooksPrefix))) {
        // toLongLong gives 0 for a last segment that is not a number, so "/books/12" opens book 12
        // and "/books/list" does nothing. The model handed over has only its ID set here.
        const qint64 bookID = relative.section(QLatin1Char('/'), -1).toLongLong();
        if (bookID != 0) {
            auto book = std::make_shared<BookModel>();
            book->setBookID(bookID);
            delegate->onBookBtnPressed(nullptr, book);
        }
        return;
    }
    if (relative.startsWith(QLatin1String(kSearchPrefix))) {
        // For "/search/books.json/q=Tom" the last segment is "q=Tom", and the part after "=" is
        // the title to search for.
        delegate->searchBook(url.path(QUrl::FullyDecoded)
                                 .section(QLatin1Char('/'), -1)
                                 .split(QLatin1Char('='))
                                 .last());
        return;
    }
    // Absolute web addresses arrive here even when their path contains "/users" or "/books",
    // because the prefixes are compared with the start of the whole address.
    delegate->onHyperLinkPressed(url);
}
