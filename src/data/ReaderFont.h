#pragma once
// A reader font: a seeded downloadable font or one the user added, with its file under the
// fonts folder of the local storage root.

#include <QtCore/QString>

class ReaderFont {
public:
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

    // Two fonts are the same font when their ids agree.
    bool operator==(const ReaderFont& other) const { return sid_ == other.sid_; }

private:
    qint64 sid_ = 0;
    QString path_;
    QString familyName_;
    QString name_;
};
