#pragma once
// One audio track that a book package lists: its id, the sound's place, the two lines the
// track list shows and the link into the book beside it. A plain value; the player's list
// owns the tracks and the screens refer to them.

#include <QtCore/QString>
#include <QtCore/QUrl>

class BookAudioTrack {
public:
    qint64 ebookID() const { return ebookID_; }
    void setEbookID(qint64 id) { ebookID_ = id; }
    qint64 entityID() const { return entityID_; }
    void setEntityID(qint64 id) { entityID_ = id; }
    const QString& trackID() const { return trackID_; }
    void setTrackID(const QString& id) { trackID_ = id; }
    // Where the sound is: a file inside the unpacked book, or an http(s) address. Empty when
    // the book names no usable source; such a track cannot play.
    const QUrl& srcURL() const { return srcURL_; }
    void setSrcURL(const QUrl& url) { srcURL_ = url; }
    const QString& trackTitle() const { return trackTitle_; }
    void setTrackTitle(const QString& title) { trackTitle_ = title; }
    const QString& trackDesc() const { return trackDesc_; }
    void setTrackDesc(const QString& desc) { trackDesc_ = desc; }
    // Whole seconds, 0 until the player has prepared the track.
    double trackLen() const { return trackLen_; }
    void setTrackLen(double seconds) { trackLen_ = seconds; }
    const QUrl& linkURL() const { return linkURL_; }
    void setLinkURL(const QUrl& url) { linkURL_ = url; }
    const QString& linkText() const { return linkText_; }
    void setLinkText(const QString& text) { linkText_ = text; }

    // The sound lies in the book (a file URL); a remote track plays from its cached copy.
    bool isLocal() const { return srcURL_.isLocalFile(); }
    // The class name, a blank and the source's address.
    QString description() const;

private:
    qint64 ebookID_ = 0;
    qint64 entityID_ = 0;
    QString trackID_;
    QUrl srcURL_;
    QString trackTitle_;
    QString trackDesc_;
    double trackLen_ = 0;
    QUrl linkURL_;
    QString linkText_;
};
