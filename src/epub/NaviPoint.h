#pragma once
// One entry of a book's table of contents: its label, play order and depth, the file and
// anchor it points at, the chapter holding that file, and the anchor's character offset in
// the chapter once asked for.

#include <QtCore/QString>

#include <limits>
#include <memory>
#include <mutex>

class Chapter;

class NaviPoint {
public:
    static constexpr qint64 kNotFound = std::numeric_limits<qint64>::max();

    // `initWithPlayOrder:level:spinePath:`.
    NaviPoint(qint32 playOrder, quint64 level, const QString& spinePath);
    // `copyWithZone:`: same order, depth, target, title, chapter and id; the offset is
    // resolved anew.
    std::shared_ptr<NaviPoint> copy() const;

    qint32 playOrder() const { return playOrder_; }
    // The target's offset in the chapter's styled text; kNotFound until it can be resolved
    // (retried on every call until then).
    qint64 offsetInChapter();
    qint64 pointID() const { return pointID_; }
    void setPointID(qint64 pointID) { pointID_ = pointID; }
    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    quint64 level() const { return level_; }
    // The target as written: a path relative to the navigation file, maybe with "#anchor".
    const QString& spinePath() const { return spinePath_; }
    std::shared_ptr<Chapter> chapter() const { return chapter_.lock(); }
    // A chapter also sets chapterID; null leaves chapterID as it was.
    void setChapter(const std::shared_ptr<Chapter>& chapter);
    qint64 chapterID() const { return chapterID_; }

    // The file part of the target, percent-escaped; null when there is no target.
    QString baseSRCPath() const;
    // The part after the last "#"; null without one.
    QString anchorName() const;
    bool hasChapterContent();
    QString description() const;

private:
    const qint32 playOrder_;
    const quint64 level_;
    const QString spinePath_;
    qint64 pointID_ = 0;
    QString title_;
    std::weak_ptr<Chapter> chapter_;
    qint64 chapterID_ = kNotFound;
    std::mutex offsetLock_;
    qint64 offsetInChapter_ = kNotFound;
};
