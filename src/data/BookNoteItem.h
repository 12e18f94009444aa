#pragma once
// One note or highlight of a reader in a store book or an imported document: its place (an
// EPUB chapter range or a PDF page point), its texts, its author and its sync state. A plain
// value built newly, from a notes-table row, from a community server note object, by copying
// or from a keyed archive.

#include "platform/core/Codable.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

namespace platform {
class KeyedUnarchiver;
}

class BookNoteItem : public platform::Codable {
public:
    static constexpr char kArchiveClassName[] = "BookNoteItem";

    // `init`: local id -1, server id -1, everything else 0, false or absent.
    BookNoteItem() = default;
    // `initWithCoder:`: the archived keys over a fresh note.
    explicit BookNoteItem(const platform::KeyedUnarchiver& coder);

    static std::shared_ptr<BookNoteItem> initWithEbookID(qint64 ebookID, const QString& authorPIN);
    static std::shared_ptr<BookNoteItem> initWithDocumentID(qint64 documentID,
                                                            const QString& authorPIN);
    // From a community server note object; a note reported deleted carries only its server
    // id, the flag and the remote update time.
    static std::shared_ptr<BookNoteItem> initWithDict(const QVariantMap& dict);

    // Lets keyed archives bring notes back; safe to call more than once.
    static void registerForArchiving();
    QString className() const override;
    void encode(platform::KeyedArchiver& archiver) const override;

    // `copyWithZone:`: the same book, author, ids, place, texts, time and drawing flags; the
    // author's user id, the deletion flags, the remote time and the like state start fresh.
    std::shared_ptr<BookNoteItem> copy() const;

    // True for no note text or the empty text (blanks are text).
    bool isContentEmpty() const;
    // Order by place: chapter, start paragraph, end paragraph, end offset (-1, 0 or 1). The
    // start offset takes no part.
    int compare(const BookNoteItem& other) const;
    // Same uploaded note at the same place with the same text; a never-uploaded note equals
    // nothing, not even itself.
    bool isEqual(const BookNoteItem& other) const;
    // The note text with every white-space or line-break character turned into one blank.
    QString plainNoteContent() const;
    QString description() const;
    // The key an author's notes are filed under: the pin for the logged-in reader's own
    // notes, else the decimal user id.
    QString authorUID() const;

    qint32 noteID() const { return noteID_; }
    void setNoteID(qint32 noteID) { noteID_ = noteID; }
    qint64 noteServerID() const { return noteServerID_; }
    void setNoteServerID(qint64 serverID) { noteServerID_ = serverID; }
    qint64 ebookID() const { return ebookID_; }
    qint64 documentID() const { return documentID_; }
    void setDocumentID(qint64 documentID) { documentID_ = documentID; }
    const QString& authorPIN() const { return authorPIN_; }
    void setAuthorPIN(const QString& pin) { authorPIN_ = pin; }
    qint64 authorID() const { return authorID_; }
    void setAuthorID(qint64 authorID) { authorID_ = authorID; }
    qint64 chapterID() const { return chapterID_; }
    void setChapterID(qint64 chapterID) { chapterID_ = chapterID; }
    const QString& chapterItemRef() const { return chapterItemRef_; }
    void setChapterItemRef(const QString& itemRef) { chapterItemRef_ = itemRef; }
    const QString& naviTitle() const { return naviTitle_; }
    void setNaviTitle(const QString& title) { naviTitle_ = title; }
    quint64 startParaIdx() const { return startParaIdx_; }
    void setStartParaIdx(quint64 index) { startParaIdx_ = index; }
    quint64 startOffsetInPara() const { return startOffsetInPara_; }
    void setStartOffsetInPara(quint64 offset) { startOffsetInPara_ = offset; }
    // The end (paragraph and offset) lies one past the note's last character.
    quint64 endParaIdx() const { return endParaIdx_; }
    void setEndParaIdx(quint64 index) { endParaIdx_ = index; }
    quint64 endOffsetInPara() const { return endOffsetInPara_; }
    void setEndOffsetInPara(quint64 offset) { endOffsetInPara_ = offset; }
    const QString& digest() const { return digest_; }
    void setDigest(const QString& digest) { digest_ = digest; }
    qint64 pdfPage() const { return pdfPage_; }
    void setPdfPage(qint64 page) { pdfPage_ = page; }
    double xOffset() const { return xOffset_; }
    void setXOffset(double offset) { xOffset_ = offset; }
    double yOffset() const { return yOffset_; }
    void setYOffset(double offset) { yOffset_ = offset; }
    const QString& noteContent() const { return noteContent_; }
    void setNoteContent(const QString& content) { noteContent_ = content; }
    const QDateTime& updateDt() const { return updateDt_; }
    void setUpdateDt(const QDateTime& date) { updateDt_ = date; }
    bool allowedToShare() const { return allowedToShare_; }
    void setAllowedToShare(bool share) { allowedToShare_ = share; }
    bool isDeletedAtLocal() const { return isDeletedAtLocal_; }
    void setIsDeletedAtLocal(bool deleted) { isDeletedAtLocal_ = deleted; }
    const QDateTime& remoteUpdateDt() const { return remoteUpdateDt_; }
    void setRemoteUpdateDt(const QDateTime& date) { remoteUpdateDt_ = date; }
    bool isDeletedAtRemote() const { return isDeletedAtRemote_; }
    void setIsDeletedAtRemote(bool deleted) { isDeletedAtRemote_ = deleted; }
    // 0 the reader's own drawing style, 1 another reader's.
    qint32 skinType() const { return skinType_; }
    void setSkinType(qint32 type) { skinType_ = type; }
    bool isImported() const { return isImported_; }
    void setIsImported(bool imported) { isImported_ = imported; }
    const QString& guid() const { return guid_; }
    void setGuid(const QString& guid) { guid_ = guid; }
    bool isRecommendedByMySelf() const { return isRecommendedByMySelf_; }
    void setIsRecommendedByMySelf(bool recommended) { isRecommendedByMySelf_ = recommended; }

private:
    qint32 noteID_ = -1;
    qint64 noteServerID_ = -1;
    qint64 ebookID_ = 0;
    qint64 documentID_ = 0;
    QString authorPIN_;
    qint64 authorID_ = 0;
    qint64 chapterID_ = 0;
    QString chapterItemRef_;
    QString naviTitle_;
    quint64 startParaIdx_ = 0;
    quint64 startOffsetInPara_ = 0;
    quint64 endParaIdx_ = 0;
    quint64 endOffsetInPara_ = 0;
    QString digest_;
    qint64 pdfPage_ = 0;
    double xOffset_ = 0;
    double yOffset_ = 0;
    QString noteContent_;
    QDateTime updateDt_;
    bool allowedToShare_ = false;
    bool isDeletedAtLocal_ = false;
    QDateTime remoteUpdateDt_;
    bool isDeletedAtRemote_ = false;
    qint32 skinType_ = 0;
    bool isImported_ = false;
    QString guid_;
    bool isRecommendedByMySelf_ = false;
};
