// libxml2's HTML push parser driven through SAX callbacks. The user data of every callback is
// the KXHTMLParser; the callbacks only translate arguments and forward them.

#include "epub/layout/KXHTMLParser.h"

#include <QtCore/QStringDecoder>

#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>
#include <libxml/encoding.h>
#include <libxml/globals.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <array>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// libxml2 formats each message into this many bytes; a longer one is cut.
constexpr std::size_t kErrorMessageBufferSize = 256;
// Element and attribute names kept as shared texts, at most.
constexpr qsizetype kKeptNames = 1024;

struct EncodingName {
    quint64 encoding;
    const char* name;
};

// The NSStringEncoding numbers of the encodings books use, with the IANA name the platform
// gives for each; the first entry with a name wins when converting back.
const std::array<EncodingName, 26> kEncodingNames = {{
    {1, "us-ascii"},
    {3, "euc-jp"},
    {4, "utf-8"},
    {5, "iso-8859-1"},
    {8, "shift_jis"},
    {9, "iso-8859-2"},
    {10, "utf-16"},
    {11, "windows-1251"},
    {12, "windows-1252"},
    {13, "windows-1253"},
    {14, "windows-1254"},
    {15, "windows-1250"},
    {21, "iso-2022-jp"},
    {30, "macintosh"},
    {0x90000100u, "utf-16be"},
    {0x94000100u, "utf-16le"},
    {0x8c000100u, "utf-32"},
    {0x98000100u, "utf-32be"},
    {0x9c000100u, "utf-32le"},
    {0x80000632u, "gb18030"},
    {0x80000631u, "gbk"},
    {0x80000930u, "gb2312"},
    {0x80000a03u, "big5"},
    {0x80000a06u, "big5-hkscs"},
    {0x80000940u, "euc-kr"},
    {0x80000a02u, "koi8-r"},
}};

// Other spellings of the names above.
const std::array<EncodingName, 6> kEncodingAliases = {{
    {4, "utf8"},
    {5, "latin1"},
    {1, "ascii"},
    {0x80000930u, "euc-cn"},
    {0x80000631u, "x-gbk"},
    {8, "sjis"},
}};

void ignoreMessage(void*, const char*, ...) {}

// libxml2 reports some problems (input that does not convert from its encoding) outside the
// parser context, through the calling thread's generic error handler; during a parse they go
// where the parse's other errors go instead of to the standard error stream.
class GenericErrorRedirect {
public:
    GenericErrorRedirect(void* context, xmlGenericErrorFunc handler)
        : savedHandler_(xmlGenericError)
        , savedContext_(xmlGenericErrorContext) {
        xmlSetGenericErrorFunc(context, handler ? handler : ignoreMessage);
    }
    ~GenericErrorRedirect() { xmlSetGenericErrorFunc(savedContext_, savedHandler_); }
    GenericErrorRedirect(const GenericErrorRedirect&) = delete;
    GenericErrorRedirect& operator=(const GenericErrorRedirect&) = delete;

private:
    xmlGenericErrorFunc savedHandler_;
    void* savedContext_;
};

QString decodeCString(const xmlChar* text, quint64 encoding) {
    if (text == nullptr || encoding == 0) {
        return {};
    }
    const QString name = KXHTMLParser::ianaCharSetNameForEncoding(encoding);
    if (name.isNull()) {
        return {};
    }
    QStringDecoder decoder(name.toLatin1().constData());
    if (!decoder.isValid()) {
        return {};
    }
    const auto* bytes = reinterpret_cast<const char*>(text);
    QString decoded = decoder.decode(QByteArrayView(bytes, qsizetype(std::strlen(bytes))));
    return decoder.hasError() ? QString() : decoded;
}

// Encodings whose text has NUL bytes in it.
bool isWideEncoding(xmlCharEncoding charEncoding, quint64 encoding) {
    switch (charEncoding) {
    case XML_CHAR_ENCODING_UTF16LE:
    case XML_CHAR_ENCODING_UTF16BE:
    case XML_CHAR_ENCODING_UCS4LE:
    case XML_CHAR_ENCODING_UCS4BE:
    case XML_CHAR_ENCODING_UCS4_2143:
    case XML_CHAR_ENCODING_UCS4_3412:
    case XML_CHAR_ENCODING_UCS2:
        return true;
    default:
        break;
    }
    return KXHTMLParser::ianaCharSetNameForEncoding(encoding).startsWith(QLatin1String("utf-16")) ||
           KXHTMLParser::ianaCharSetNameForEncoding(encoding).startsWith(QLatin1String("utf-32"));
}

QString utf8String(const xmlChar* text) {
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

} // namespace

const QString KXHTMLParser::kErrorDomain = QStringLiteral("KXHTMLParser");

struct KXHTMLParser::Context {
    // The event table; libxml2 copies it into each new parser context.
    xmlSAXHandler sax{};
    // The context of the last parse, freed with the parser.
    htmlParserCtxtPtr owned = nullptr;
    // The context the running parse may still be asked about; cleared by an abort.
    htmlParserCtxtPtr live = nullptr;

    ~Context() {
        if (owned) {
            htmlFreeParserCtxt(owned);
        }
    }
};

struct KXHTMLParser::Callbacks {
    static KXHTMLParser& parserOf(void* context) { return *static_cast<KXHTMLParser*>(context); }

    static void startDocument(void* context) {
        KXHTMLParser& parser = parserOf(context);
        if (const auto delegate = parser.delegate_.lock()) {
            delegate->parserDidStartDocument(parser);
        }
    }

    static void endDocument(void* context) {
        KXHTMLParser& parser = parserOf(context);
        if (const auto delegate = parser.delegate_.lock()) {
            delegate->parserDidEndDocument(parser);
        }
    }

    static void characters(void* context, const xmlChar* chars, int length) {
        if (chars == nullptr || length <= 0) {
            return;
        }
        KXHTMLParser& parser = parserOf(context);
        parser.pendingBytes_.append(reinterpret_cast<const char*>(chars), length);
    }

    static void startElement(void* context, const xmlChar* name, const xmlChar** attributes) {
        KXHTMLParser& parser = parserOf(context);
        parser.reportPendingCharacters();
        std::optional<QVariantMap> dictionary;
        if (attributes) {
            dictionary.emplace();
            for (const xmlChar** pair = attributes; pair[0] != nullptr; pair += 2) {
                const QString key = parser.nameText(reinterpret_cast<const char*>(pair[0]));
                // A bare attribute (nowrap) stands for itself.
                dictionary->insert(key, pair[1] ? utf8String(pair[1]) : key);
            }
        }
        if (const auto delegate = parser.delegate_.lock()) {
            delegate->parserDidStartElement(
                parser, name ? parser.nameText(reinterpret_cast<const char*>(name)) : QString(),
                dictionary);
        }
    }

    static void startElementCharactersOnly(void* context, const xmlChar*, const xmlChar**) {
        parserOf(context).reportPendingCharacters();
    }

    static void endElement(void* context, const xmlChar* name) {
        KXHTMLParser& parser = parserOf(context);
        parser.reportPendingCharacters();
        if (const auto delegate = parser.delegate_.lock()) {
            delegate->parserDidEndElement(
                parser, name ? parser.nameText(reinterpret_cast<const char*>(name)) : QString());
        }
    }

    static void endElementCharactersOnly(void* context, const xmlChar*) {
        parserOf(context).reportPendingCharacters();
    }

    static void comment(void* context, const xmlChar* value) {
        KXHTMLParser& parser = parserOf(context);
        if (const auto delegate = parser.delegate_.lock()) {
            delegate->parserFoundComment(parser, decodeCString(value, parser.encoding_));
        }
    }

    static void cdataBlock(void* context, const xmlChar* value, int length) {
        KXHTMLParser& parser = parserOf(context);
        if (const auto delegate = parser.delegate_.lock()) {
            const QByteArray block =
                value && length > 0
                    ? QByteArray(reinterpret_cast<const char*>(value), qsizetype(length))
                    : QByteArray();
            delegate->parserFoundCDATA(parser, block);
        }
    }

    static void processingInstruction(void* context, const xmlChar* target, const xmlChar* data) {
        KXHTMLParser& parser = parserOf(context);
        if (const auto delegate = parser.delegate_.lock()) {
            delegate->parserFoundProcessingInstructionWithTargetData(
                parser, decodeCString(target, parser.encoding_),
                decodeCString(data, parser.encoding_));
        }
    }

    static void error(void* context, const char* format, ...) {
        KXHTMLParser& parser = parserOf(context);
        if (parser.aborting_) {
            return;
        }
        std::array<char, kErrorMessageBufferSize> buffer{};
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
        va_end(arguments);
        parser.parserError_ =
            KXHTMLParserError{kErrorDomain, kParseErrorCode, QString::fromUtf8(buffer.data())};
        if (const auto delegate = parser.delegate_.lock()) {
            delegate->parserParseErrorOccurred(parser, parser.parserError_);
        }
    }
};

std::unique_ptr<KXHTMLParser> KXHTMLParser::create(const QByteArray& data, quint64 encoding) {
    if (data.isEmpty()) {
        return nullptr;
    }
    return std::unique_ptr<KXHTMLParser>(new KXHTMLParser(data, encoding));
}

KXHTMLParser::KXHTMLParser(const QByteArray& data, quint64 encoding)
    : data_(data)
    , encoding_(encoding)
    , context_(std::make_unique<Context>()) {
    xmlSAX2InitHtmlDefaultSAXHandler(&context_->sax);
    // libxml2's own handlers take the user data for a parser context, but ours is this object:
    // a DOCTYPE, an entity look-up or a warning would read it as one. They build a document
    // tree no one reads anyway.
    context_->sax.internalSubset = nullptr;
    context_->sax.getEntity = nullptr;
    context_->sax.setDocumentLocator = nullptr;
    setDelegate({});
}

KXHTMLParser::~KXHTMLParser() = default;

void KXHTMLParser::setDelegate(const std::weak_ptr<KXHTMLParserDelegate>& delegate) {
    delegate_ = delegate;
    const auto strong = delegate.lock();
    answered_ = strong ? strong->answeredMessages() : 0;
    const auto answers = [this](quint32 message) { return (answered_ & message) != 0; };

    xmlSAXHandler& sax = context_->sax;
    sax.startDocument =
        answers(KXHTMLParserDelegate::DidStartDocument) ? Callbacks::startDocument : nullptr;
    sax.endDocument =
        answers(KXHTMLParserDelegate::DidEndDocument) ? Callbacks::endDocument : nullptr;
    const bool wantsCharacters = answers(KXHTMLParserDelegate::FoundCharacters);
    sax.characters = wantsCharacters ? Callbacks::characters : nullptr;
    if (answers(KXHTMLParserDelegate::DidStartElement)) {
        sax.startElement = Callbacks::startElement;
    } else {
        sax.startElement = wantsCharacters ? Callbacks::startElementCharactersOnly : nullptr;
    }
    if (answers(KXHTMLParserDelegate::DidEndElement)) {
        sax.endElement = Callbacks::endElement;
    } else {
        sax.endElement = wantsCharacters ? Callbacks::endElementCharactersOnly : nullptr;
    }
    sax.comment = answers(KXHTMLParserDelegate::FoundComment) ? Callbacks::comment : nullptr;
    sax.error = answers(KXHTMLParserDelegate::ParseErrorOccurred) ? Callbacks::error : nullptr;
    // Warnings and fatal errors are reported like errors (the default handlers would misread
    // the user data).
    sax.warning = sax.error;
    sax.fatalError = sax.error;
    sax.cdataBlock = answers(KXHTMLParserDelegate::FoundCDATA) ? Callbacks::cdataBlock : nullptr;
    sax.processingInstruction = answers(KXHTMLParserDelegate::FoundProcessingInstruction)
                                    ? Callbacks::processingInstruction
                                    : nullptr;
}

bool KXHTMLParser::parse() {
    // libxml2 counts in int; a buffer beyond that is parsed as far as it can address.
    const int fullSize = int(std::min<qsizetype>(data_.size(), INT_MAX));
    xmlCharEncoding charEncoding = XML_CHAR_ENCODING_NONE;
    if (encoding_ == 0) {
        charEncoding = xmlDetectCharEncoding(
            reinterpret_cast<const unsigned char*>(data_.constData()), fullSize);
    } else if (const QString name = ianaCharSetNameForEncoding(encoding_); !name.isNull()) {
        charEncoding = xmlParseCharEncoding(name.toLatin1().constData());
    }

    // libxml2 ends the whole parse at a NUL character; in byte encodings a NUL is never text,
    // so it is left out and the rest of the chapter still reads.
    QByteArray input = data_.left(fullSize);
    if (!isWideEncoding(charEncoding, encoding_) && input.contains('\0')) {
        input.replace(QByteArray(1, '\0'), QByteArray());
    }
    const auto* bytes = input.constData();
    const int size = int(input.size());

    if (context_->owned) {
        htmlFreeParserCtxt(context_->owned);
        context_->owned = nullptr;
    }
    pendingBytes_.clear();
    htmlParserCtxtPtr parserContext =
        htmlCreatePushParserCtxt(&context_->sax, this, bytes, size, nullptr, charEncoding);
    if (parserContext == nullptr) {
        return false;
    }
    // The context holds its own copy of the bytes: the markup is let go now, so that a large
    // chapter's markup is not held twice while it is parsed.
    input = QByteArray();
    data_ = QByteArray();
    context_->owned = parserContext;
    context_->live = parserContext;
    htmlCtxtUseOptions(parserContext, kParseOptions);
    const GenericErrorRedirect redirect(this, context_->sax.error);
    const int result = htmlParseDocument(parserContext);
    context_->live = nullptr;
    return result == 0 && !aborting_;
}

void KXHTMLParser::abortParsing() {
    if (context_->live) {
        xmlStopParser(context_->live);
    }
    aborting_ = true;

    // Both the table and the running context's copy of it fall silent.
    const auto silence = [](xmlSAXHandler& sax) {
        sax.characters = nullptr;
        sax.error = nullptr;
        sax.warning = nullptr;
        sax.fatalError = nullptr;
        sax.startElement = nullptr;
        sax.endElement = nullptr;
        sax.startDocument = nullptr;
        sax.endDocument = nullptr;
        sax.processingInstruction = nullptr;
        sax.comment = nullptr;
    };
    silence(context_->sax);
    if (context_->live && context_->live->sax) {
        silence(*context_->live->sax);
    }
    context_->live = nullptr;
    pendingBytes_.clear();

    if ((answered_ & KXHTMLParserDelegate::ParseErrorOccurred) != 0) {
        if (const auto delegate = delegate_.lock()) {
            delegate->parserParseErrorOccurred(*this, parserError_);
        }
    }
}

QString KXHTMLParser::nameText(const char* name) {
    const auto address = reinterpret_cast<std::uintptr_t>(name);
    RecentName& recent = recentNames_[(address ^ (address >> 6)) % kRecentNames];
    // The bytes are compared too: an address alone could be a buffer written again.
    if (recent.address == name && std::strcmp(name, recent.spelling.constData()) == 0) {
        return recent.text;
    }
    const QByteArray spelling = QByteArray::fromRawData(name, qsizetype(std::strlen(name)));
    QString text;
    if (const auto found = names_.constFind(spelling); found != names_.constEnd()) {
        text = found.value();
    } else {
        text = QString::fromUtf8(spelling);
        // Markup with endless made-up names keeps only the first ones.
        if (names_.size() < kKeptNames) {
            names_.insert(QByteArray(spelling.constData(), spelling.size()), text);
        }
    }
    recent.address = name;
    recent.spelling = QByteArray(spelling.constData(), spelling.size());
    recent.text = text;
    return text;
}

void KXHTMLParser::reportPendingCharacters() {
    if (pendingBytes_.isEmpty()) {
        return;
    }
    const QString text = QString::fromUtf8(pendingBytes_);
    // Emptied but not freed: the next text reuses the room.
    pendingBytes_.resize(0);
    if (const auto delegate = delegate_.lock()) {
        delegate->parserFoundCharacters(*this, text);
    }
}

qint64 KXHTMLParser::lineNumber() const {
    return context_->live ? qint64(xmlSAX2GetLineNumber(context_->live)) : 0;
}

qint64 KXHTMLParser::columnNumber() const {
    return context_->live ? qint64(xmlSAX2GetColumnNumber(context_->live)) : 0;
}

QString KXHTMLParser::publicID() const {
    return context_->live ? utf8String(xmlSAX2GetPublicId(context_->live)) : QString();
}

QString KXHTMLParser::systemID() const {
    return context_->live ? utf8String(xmlSAX2GetSystemId(context_->live)) : QString();
}

quint64 KXHTMLParser::encodingForIANACharSetName(const QString& name) {
    const QByteArray lower = name.trimmed().toLower().toLatin1();
    for (const auto& entry : kEncodingNames) {
        if (lower == entry.name) {
            return entry.encoding;
        }
    }
    for (const auto& entry : kEncodingAliases) {
        if (lower == entry.name) {
            return entry.encoding;
        }
    }
    return kInvalidEncoding;
}

QString KXHTMLParser::ianaCharSetNameForEncoding(quint64 encoding) {
    for (const auto& entry : kEncodingNames) {
        if (entry.encoding == encoding) {
            return QString::fromLatin1(entry.name);
        }
    }
    return {};
}
