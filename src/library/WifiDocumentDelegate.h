#pragma once
// Told by the Wi-Fi upload page of the documents and fonts it received or is deleting; every
// call comes on the main thread. All operations are optional.

#include <QtCore/QString>

class Document;
class ReaderFont;

class WifiDocumentDelegate {
public:
    virtual ~WifiDocumentDelegate() = default;
    // A document was added to the shelf under that local id.
    virtual void didAddDocument(qint64 documentId) {}
    virtual void willDeleteDocument(const Document& document) {}
    // A font file arrived at `path` under the sender's file `name`; true when it was taken.
    virtual bool didAddFont(const QString& path, const QString& name) { return false; }
    // The page is deleting that font; the receiver deletes it.
    virtual void willDeleteFont(const ReaderFont& font) {}
};
