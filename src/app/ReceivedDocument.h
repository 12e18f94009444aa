#pragma once
// A file sent from the messaging platform: its stored name, made from the extra information
// that the platform's media object carries ("File Name", "File Extension"), and its writing into
// the documents folder, where the shelf finds it. The name is outside input: only its last
// path component is kept, names that could leave the folder or hold control characters are
// refused, and the file is written only inside the folder.

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

class ReceivedDocument {
public:
    static constexpr char kFileNameKey[] = "File Name";
    static constexpr char kFileExtensionKey[] = "File Extension";
    // A name taken in the folder becomes this, of the seconds since 1 January 2001 and the name.
    static constexpr char kTakenNameFormat[] = "wx_%.0f_%@";

    // The name to store the file under in `folder` at `now`; empty when the extra information
    // is empty or not a JSON object, its extension is not a document's, or its name is unsafe.
    static QString targetName(const QString& extInfo, const QString& folder, const QDateTime& now);
    // Writes `data` as `name` in `folder`, atomically; false when it fails or the path would
    // lie outside the folder.
    static bool write(const QString& folder, const QString& name, const QByteArray& data);
};
