#pragma once
// An event parser for HTML bytes (a chapter, a footnote body, a note excerpt): libxml2's HTML
// parser in recovery mode turned into delegate messages with strings and dictionaries, the
// character data between two element boundaries reported as one string.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>

class KXHTMLParser;

// What went wrong in a parse: libxml2's message, under the parser's domain.
struct KXHTMLParserError {
    QString domain;
    qint64 code = 0;
    QString localizedDescription;
};

// The receiver of a parse's events. Every message is optional: a delegate names the ones it
// answers in answeredMessages(), and the parser sends nothing else. Messages arrive on the
// thread that runs parse(), in document order.
class KXHTMLParserDelegate {
public:
    enum Message : quint32 {
        DidStartDocument = 1u << 0,
        DidEndDocument = 1u << 1,
        DidStartElement = 1u << 2,
        DidEndElement = 1u << 3,
        FoundCharacters = 1u << 4,
        FoundComment = 1u << 5,
        FoundCDATA = 1u << 6,
        FoundProcessingInstruction = 1u << 7,
        ParseErrorOccurred = 1u << 8,
    };

    virtual ~KXHTMLParserDelegate() = default;

    // The messages this delegate answers, an or of Message values; read at setDelegate().
    virtual quint32 answeredMessages() const = 0;

    virtual void parserDidStartDocument(KXHTMLParser& parser) { (void)parser; }
    virtual void parserDidEndDocument(KXHTMLParser& parser) { (void)parser; }
    // `attributes` is empty (nullopt) for a tag without any.
    virtual void parserDidStartElement(KXHTMLParser& parser, const QString& elementName,
                                       const std::optional<QVariantMap>& attributes) {
        (void)parser, (void)elementName, (void)attributes;
    }
    virtual void parserDidEndElement(KXHTMLParser& parser, const QString& elementName) {
        (void)parser, (void)elementName;
    }
    virtual void parserFoundCharacters(KXHTMLParser& parser, const QString& string) {
        (void)parser, (void)string;
    }
    // The text is null when the parser's encoding cannot decode it (encoding 0 never can).
    virtual void parserFoundComment(KXHTMLParser& parser, const QString& comment) {
        (void)parser, (void)comment;
    }
    virtual void parserFoundCDATA(KXHTMLParser& parser, const QByteArray& block) {
        (void)parser, (void)block;
    }
    virtual void parserFoundProcessingInstructionWithTargetData(KXHTMLParser& parser,
                                                                const QString& target,
                                                                const QString& data) {
        (void)parser, (void)target, (void)data;
    }
    // `error` is empty when an abort happens before any error was seen.
    virtual void parserParseErrorOccurred(KXHTMLParser& parser,
                                          const std::optional<KXHTMLParserError>& error) {
        (void)parser, (void)error;
    }
};

class KXHTMLParser {
public:
    // The error domain of parse errors, with code kParseErrorCode.
    static const QString kErrorDomain;
    static constexpr qint64 kParseErrorCode = 1;
    // The option bits handed to libxml2: recover, no blanks, no network, compact text nodes.
    static constexpr int kParseOptions = 67841;
    // NSStringEncoding values this app names (the platform's numbers).
    static constexpr quint64 kUTF8StringEncoding = 4;
    // What an encoding name no one knows converts to.
    static constexpr quint64 kInvalidEncoding = 0xFFFFFFFFu;

    // `initWithData:encoding:`: nothing for empty data; encoding 0 detects from the bytes.
    static std::unique_ptr<KXHTMLParser> create(const QByteArray& data, quint64 encoding);
    ~KXHTMLParser();
    KXHTMLParser(const KXHTMLParser&) = delete;
    KXHTMLParser& operator=(const KXHTMLParser&) = delete;

    // Stores the delegate weakly and chooses the libxml2 events from what it answers now.
    void setDelegate(const std::weak_ptr<KXHTMLParserDelegate>& delegate);
    std::weak_ptr<KXHTMLParserDelegate> delegate() const { return delegate_; }

    // Parses the whole buffer on the calling thread; true when libxml2 reports success and
    // the parse was not aborted. The buffer is read once: the parser lets go of it as the parse
    // starts.
    bool parse();
    // Stops the parse from inside a delegate message; parse() then answers false.
    void abortParsing();

    quint64 encoding() const { return encoding_; }
    void setEncoding(quint64 encoding) { encoding_ = encoding; }
    const std::optional<KXHTMLParserError>& parserError() const { return parserError_; }
    void setParserError(std::optional<KXHTMLParserError> error) { parserError_ = std::move(error); }

    // Position and document identifiers of the running parse (0 / null outside one).
    qint64 lineNumber() const;
    qint64 columnNumber() const;
    QString publicID() const;
    QString systemID() const;

    // An IANA character-set name into an NSStringEncoding (kInvalidEncoding when unknown),
    // and back (null for an encoding without a name).
    static quint64 encodingForIANACharSetName(const QString& name);
    static QString ianaCharSetNameForEncoding(quint64 encoding);

    // The libxml2 bridge; defined in the source.
    struct Callbacks;

private:
    struct Context;

    KXHTMLParser(const QByteArray& data, quint64 encoding);
    void reportPendingCharacters();
    // The element or attribute name in `name` (UTF-8), one shared text per spelling: a chapter
    // names the same few tags and attributes thousands of times.
    QString nameText(const char* name);

    QByteArray data_;
    quint64 encoding_ = 0;
    std::unique_ptr<Context> context_;
    std::weak_ptr<KXHTMLParserDelegate> delegate_;
    quint32 answered_ = 0;
    // Character data (UTF-8) since the last element boundary.
    QByteArray pendingBytes_;
    QHash<QByteArray, QString> names_;
    // The last names seen by the address libxml2 handed them over at: the parser hands each
    // spelling over from its own dictionary, so a name is mostly found here by its address and
    // one comparison of its few bytes.
    struct RecentName {
        const char* address = nullptr;
        QByteArray spelling;
        QString text;
    };
    static constexpr std::size_t kRecentNames = 64;
    std::array<RecentName, kRecentNames> recentNames_;
    bool aborting_ = false;
    std::optional<KXHTMLParserError> parserError_;
};
