#pragma once
// A reader font: the system font (id 0), one of the four built-in fonts downloaded on demand
// (ids -1, 1, 2 and 3) or a font the user added (ids above 3), with its file under the fonts
// folder of the local storage root.

#include <QtCore/QString>

#include <vector>

class ReaderFont {
public:
    static constexpr qint64 kSystemFontId = 0;
    // The largest id of a built-in font; every id above it is a font the user added.
    static constexpr qint64 kLastBuiltInFontId = 3;
    // The size of a set of fonts to download, as fontsSize() writes it.
    static constexpr char kFontsSizeFormat[] = "%.2fMB";

    qint64 sid() const { return sid_; }
    void setSid(qint64 sid) { sid_ = sid; }
    // The file name, relative to the fonts folder.
    QString path() const { return path_; }
    void setPath(const QString& path) { path_ = path; }
    // The family under which the file is registered with the font system.
    QString familyName() const { return familyName_; }
    void setFamilyName(const QString& familyName) { familyName_ = familyName; }
    // The stored display name, or the file name of `path` without its extension when none
    // was stored (fonts the user adds have none).
    QString name() const;
    void setName(const QString& name) { name_ = name; }

    // A font the user added.
    bool isUserFont() const { return sid_ > kLastBuiltInFontId; }
    // One of the built-in fonts that are downloaded on demand (ids 1 to 3 and the negative ones).
    bool isDownloadable() const { return sid_ != kSystemFontId && !isUserFont(); }

    // The file in the fonts folder; empty when the font names no file.
    QString fullPath() const;
    // Where a download of the file is written before it is moved to fullPath(); empty when the
    // font names no file.
    QString downloadTempPath() const;
    // The system font and the user's fonts always count as downloaded, without looking at the
    // disk; a built-in font once its file exists.
    bool hasDownloaded() const;

    // The download size of the built-in fonts among `fonts`, as "%.2fMB"; other fonts add
    // nothing.
    static QString fontsSize(const std::vector<ReaderFont>& fonts);

    // Two fonts are the same font when their ids agree.
    bool operator==(const ReaderFont& other) const { return sid_ == other.sid_; }

private:
    qint64 sid_ = kSystemFontId;
    QString path_;
    QString familyName_;
    QString name_;
};
