/*
 * Splits a table-of-contents target into file and anchor and finds the anchor's character offset
 * in its chapter. setChapter links the entry to a chapter, held weakly, and offsetInChapter then
 * looks the anchor up in the chapter's page information or, failing that, asks the chapter itself.
 * A found offset is cached under offsetLock_, while kNotFound doubles as the mark for "not
 * resolved yet".
 */
#include "src/epub/NaviPoint.h"

#include "src/epub/Chapter.h"
#include "src/epub/ChapterPagesInfo.h"
#include "src/util/NSStringEscaping.h"

#include <QtCore/QRegularExpression>

namespace {

// Escapes the text but keeps escapes already in it, so that "Chapter%201.xhtml" and
// "Chapter 1.xhtml" name the same file.
QString escapeKeepingEscapes(const QString& text) {
    static const QRegularExpression escape(QStringLiteral("%[0-9A-Fa-f]{2}"));
    QString escaped;
    qsizetype done = 0;
    auto matches = escape.globalMatch(text);
    // For "a b%20c" the match at 3 leaves "a b" to be escaped, copies "%20" unchanged and leaves
    // "c" for the last step. A "%" without two hex digits after it is escaped like other text.
    while (matches.hasNext()) {
        const auto match = matches.next();
        escaped +=
            NSStringEscaping::stringWithPercentEscape(text.mid(done, match.capturedStart() - done));
        escaped += match.captured();
        done = match.capturedEnd();
    }
    escaped += NSStringEscaping::stringWithPercentEscape(text.mid(done));
    return escaped;
}

} // namespace

NaviPoint::NaviPoint(qint32 playOrder, quint64 level, const QString& spinePath)
    : playOrder_(playOrder)
    , level_(level)
    , spinePath_(spinePath) {}

std::shared_ptr<NaviPoint> NaviPoint::copy() const {
    // std::mutex cannot be copied, so the members are carried over one by one; a new member needs
    // its own line here.
    auto point = std::make_shared<NaviPoint>(playOrder_, level_, spinePath_);
    point->title_ = title_;
    point->chapter_ = chapter_;
    point->chapterID_ = chapterID_;
    point->pointID_ = pointID_;
    return point;
}

void NaviPoint::setChapter(const std::shared_ptr<Chapter>& chapter) {
    chapter_ = chapter;
    if (chapter) {
        chapterID_ = chapter->chapterIndex();
    }
}

QString NaviPoint::baseSRCPath() const {
    if (spinePath_.isNull()) {
        return {};
    }
    return escapeKeepingEscapes(spinePath_.section(u'#', 0, 0));
}

QString NaviPoint::anchorName() const {
    const qsizetype mark = spinePath_.lastIndexOf(u'#');
    return mark < 0 ? QString() : spinePath_.mid(mark + 1);
}

bool NaviPoint::hasChapterContent() {
    return chapter() && offsetInChapter() != kNotFound;
}

qint64 NaviPoint::offsetInChapter() {
    const std::scoped_lock guard(offsetLock_);
    if (offsetInChapter_ != kNotFound) {
        return offsetInChapter_;
    }
    const auto target = chapter();
    if (!target) {
        return kNotFound;
    }
    const QString anchor = anchorName();
    if (anchor.isNull()) {
        offsetInChapter_ = 0;
        return offsetInChapter_;
    }
    const auto pagesInfo = target->pagesInfo();
    qint64 offset = kNotFound;
    if (const auto table = pagesInfo->anchorPositionsDict(); table && !table->isEmpty()) {
        // contains is asked first because the value of a missing key would convert to 0, which
        // passes for the chapter's start.
        offset = table->contains(anchor) ? table->value(anchor).toLongLong() : kNotFound;
    }
    if (offset == kNotFound) {
        // The text's own anchor table first: ids of block elements have no anchor run.
        offset = target->offsetInChapterForAnchorID(anchor);
    }
    offsetInChapter_ = offset;
    return offsetInChapter_;
}

QString NaviPoint::description() const {
    return QStringLiteral("<NaviPoint %1> %2 %3 %4")
        .arg(quintptr(this), 0, 16)
        .arg(playOrder_)
        .arg(level_)
        .arg(title_);
}
