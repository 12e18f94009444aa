/*
 * Runs small HTML inputs through KXHTMLParser and checks what its delegate is told. The helper
 * parse() creates a parser, attaches a RecordingDelegate, runs the parse and hands back the
 * delegate together with the result. Tests then compare the log of events, or just its text
 * entries joined together, while errors and attributes are kept apart from the log. The cases
 * cover event order, text merging, encodings, error reports, aborting and malformed input.
 */
#include "epub/layout/KXHTMLParser.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <memory>

namespace kxhtmlparsertest {

namespace {

// Writes every event it is given as one line of a log, so a test compares the whole stream.
class RecordingDelegate : public KXHTMLParserDelegate {
public:
    // The mask says which messages this delegate claims to answer. With FoundCharacters alone, the
    // log holds text entries and nothing else, although the other callbacks are still overridden
    // here.
    explicit RecordingDelegate(quint32 answered)
        : answered_(answered) {}

    quint32 answeredMessages() const override { return answered_; }
    void parserDidStartDocument(KXHTMLParser&) override { log.append(QStringLiteral("start-doc")); }
    void parserDidEndDocument(KXHTMLParser&) override { log.append(QStringLiteral("end-doc")); }
    void parserDidStartElement(KXHTMLParser& parser, const QString& name,
                               const std::optional<QVariantMap>& attributes) override {
        // The element is logged before a possible abort, so the element that triggers it is still
        // the last entry in the log.
        log.append(QStringLiteral("<") + name);
        // Keyed by element name, so a later element of the same name replaces the earlier one's
        // attributes. An element without attributes is stored as nullopt, not as an empty map.
        lastAttributes[name] = attributes;
        if (name == abortAt) {
            // Aborts from inside a callback, while parse() is still running further up the stack.
            parser.abortParsing();
        }
    }
    void parserDidEndElement(KXHTMLParser&, const QString& name) override {
        log.append(QStringLiteral("</") + name);
    }
    void parserFoundCharacters(KXHTMLParser&, const QString& text) override {
        log.append(QStringLiteral("text:") + text);
    }
    void parserFoundComment(KXHTMLParser&, const QString& comment) override {
        log.append(QStringLiteral("comment:") + comment);
    }
    void parserFoundCDATA(KXHTMLParser&, const QByteArray& block) override {
        log.append(QStringLiteral("cdata:") + QString::fromUtf8(block));
    }
    void parserFoundProcessingInstructionWithTargetData(KXHTMLParser&, const QString& target,
                                                        const QString& data) override {
        log.append(QStringLiteral("pi:") + target + QLatin1Char(' ') + data);
    }
    // Errors are counted and stored but not logged, so tests that compare the whole log don't
    // depend on what the parser complains about.
    void parserParseErrorOccurred(KXHTMLParser&,
                                  const std::optional<KXHTMLParserError>& error) override {
        ++errorCount;
        errors.append(error);
    }

    QStringList log;
    QHash<QString, std::optional<QVariantMap>> lastAttributes;
    QList<std::optional<KXHTMLParserError>> errors;
    int errorCount = 0;
    // Name of the element at whose start tag the parse is aborted. It has to be set before parse()
    // is called.
    QString abortAt;

private:
    quint32 answered_;
};

// Nine low bits set, as many as the message callbacks overridden above, so the default delegate
// receives the whole stream.
constexpr quint32 kAll = 0x1FF;

// Holds a share of the delegate, so its records can still be read after the parser has been
// destroyed on return from parse().
struct Parsed {
    std::shared_ptr<RecordingDelegate> delegate;
    bool result = false;
};

// The html must not be empty: create() returns no parser for empty data, and the pointer is used
// right after the check. An encoding of 0 gives the parser no hint.
Parsed parse(const QByteArray& html, quint32 answered = kAll, quint64 encoding = 0,
             const QString& abortAt = {}) {
    Parsed parsed{std::make_shared<RecordingDelegate>(answered)};
    parsed.delegate->abortAt = abortAt;
    auto parser = KXHTMLParser::create(html, encoding);
    EXPECT_TRUE(parser);
    parser->setDelegate(parsed.delegate);
    parsed.result = parser->parse();
    return parsed;
}

// Keeps the text entries in order without their five-character "text:" prefix. Callers join them
// when they care about the content and not about where it was split.
QStringList textEvents(const QStringList& log) {
    QStringList texts;
    for (const QString& line : log) {
        if (line.startsWith(QStringLiteral("text:"))) {
            texts.append(line.mid(5));
        }
    }
    return texts;
}

} // namespace

// Only zero-length data is refused; a single space already makes a parser.
TEST(KXHTMLParser, EmptyDataMakesNoParser) {
    EXPECT_FALSE(KXHTMLParser::create(QByteArray(), 0));
    EXPECT_TRUE(KXHTMLParser::create(QByteArray(" "), 0));
}

// The input has no html or body tags, yet both are reported as opened and closed. The space before
// the b element stays part of its text.
TEST(KXHTMLParser, EventsArriveInDocumentOrderWithImpliedElements) {
    const Parsed parsed = parse("<p>Hello <b>world</b></p>");
    EXPECT_TRUE(parsed.result);
    EXPECT_EQ(parsed.delegate->log,
              QStringList({"start-doc", "<html", "<body", "<p", "text:Hello ", "<b", "text:world",
                           "</b", "</p", "</body", "</html", "end-doc"}));
}

// Characters are held back until the next element boundary, whereas a comment is passed on at
// once. So "a" and "b" arrive joined as "ab", after the comment that stood between them and just
// before the end of p.
TEST(KXHTMLParser, CommentComesFirstAndTextAroundItArrivesAsOneString) {
    const Parsed parsed = parse("<p>a<!--x-->b</p>", kAll, KXHTMLParser::kUTF8StringEncoding);
    const QStringList& log = parsed.delegate->log;
    const qsizetype comment = log.indexOf(QStringLiteral("comment:x"));
    const qsizetype text = log.indexOf(QStringLiteral("text:ab"));
    ASSERT_GE(comment, 0);
    ASSERT_GE(text, 0);
    EXPECT_LT(comment, text);
    EXPECT_EQ(log.at(text + 1), QStringLiteral("</p"));
}

// The comment event still arrives when no encoding is given, but its string is empty. The entry
// looked up must be exactly "comment:", so a log with "comment:x" would fail.
TEST(KXHTMLParser, CommentWithoutEncodingHasNoText) {
    const Parsed parsed = parse("<p>a<!--x-->b</p>", kAll, 0);
    EXPECT_TRUE(parsed.delegate->log.contains(QStringLiteral("comment:")));
}

// Element boundaries split the text even though this delegate isn't told about elements; otherwise
// the three pieces would arrive as one string.
TEST(KXHTMLParser, CharactersOnlyDelegateStillGetsTextSplitAtElementBoundaries) {
    const Parsed parsed = parse("<p>one<i>two</i>three</p>", KXHTMLParserDelegate::FoundCharacters);
    EXPECT_EQ(parsed.delegate->log, QStringList({"text:one", "text:two", "text:three"}));
}

TEST(KXHTMLParser, AttributesAsDictionaryBareOnesNameThemselves) {
    const Parsed parsed = parse("<table><tr><td nowrap class=\"c\">x</td></tr></table><p>y</p>");
    const auto td = parsed.delegate->lastAttributes.value(QStringLiteral("td"));
    ASSERT_TRUE(td);
    EXPECT_EQ(td->value(QStringLiteral("nowrap")).toString(), QStringLiteral("nowrap"));
    EXPECT_EQ(td->value(QStringLiteral("class")).toString(), QStringLiteral("c"));
    EXPECT_FALSE(parsed.delegate->lastAttributes.value(QStringLiteral("p")));
}

TEST(KXHTMLParser, StyleContentArrivesAsRawBytes) {
    const Parsed parsed = parse("<head><style>p { color: red; }</style></head><body>x</body>");
    EXPECT_TRUE(parsed.delegate->log.contains(QStringLiteral("cdata:p { color: red; }")));
}

// The input has an unclosed b, an unknown element and an end tag that was never opened. Each may
// cost an error, but none of the four letters may be lost or reordered.
TEST(KXHTMLParser, ErrorsAreReportedAndTheParseRecovers) {
    const Parsed parsed = parse("<p>a<b>b</p><zzz>c</q>d");
    EXPECT_GT(parsed.delegate->errorCount, 0);
    const auto& error = parsed.delegate->errors.first();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, QStringLiteral("KXHTMLParser"));
    EXPECT_EQ(error->code, 1);
    EXPECT_FALSE(error->localizedDescription.isEmpty());
    EXPECT_EQ(textEvents(parsed.delegate->log).join(QString()), QStringLiteral("abcd"));
}

// The declared gbk applies although UTF-8 is passed in, and the bytes FF FF can't be converted
// from it. Text before the bad bytes must survive; nothing is required of the tail.
TEST(KXHTMLParser, InputThatDoesNotConvertIsReportedAsAnError) {
    const Parsed parsed = parse("<meta charset=\"gbk\"><p>ok<b>\xFF\xFF\x80\x80 tail</b></p>", kAll,
                                KXHTMLParser::kUTF8StringEncoding);
    EXPECT_TRUE(textEvents(parsed.delegate->log).join(QString()).startsWith(QStringLiteral("ok")));
    bool conversion = false;
    for (const auto& error : parsed.delegate->errors) {
        // Other errors may be reported as well, so it is enough that one of them mentions the
        // failed conversion.
        conversion =
            conversion ||
            (error && error->localizedDescription.contains(QStringLiteral("conversion failed")));
    }
    EXPECT_TRUE(conversion);
}

// The 600-byte charset name is there to push a message over the limit. Requiring the longest to be
// exactly 255 bytes shows both that a message was cut and that none exceeds the limit.
TEST(KXHTMLParser, LongErrorMessagesAreCutTo255Bytes) {
    const QByteArray name(600, 'q');
    const Parsed parsed = parse("<html><head><meta charset=\"" + name + "\"></head><p>x</p>");
    ASSERT_GT(parsed.delegate->errorCount, 0);
    int longest = 0;
    for (const auto& error : parsed.delegate->errors) {
        longest = std::max<int>(longest, int(error->localizedDescription.toUtf8().size()));
    }
    EXPECT_EQ(longest, 255);
}

// After the start of div nothing more is logged: not its text, no end tags and no end-doc. The
// markup is otherwise well formed, so the single error is the one for the abort.
TEST(KXHTMLParser, AbortStopsEventsReportsOnceAndFails) {
    const Parsed parsed = parse("<p>a</p><div>b</div><p>c</p>", kAll, 0, QStringLiteral("div"));
    EXPECT_FALSE(parsed.result);
    const QStringList& log = parsed.delegate->log;
    EXPECT_EQ(log.last(), QStringLiteral("<div"));
    EXPECT_EQ(parsed.delegate->errorCount, 1);
}

TEST(KXHTMLParser, DelegateThatWentAwayGetsNothingAndTheParseEnds) {
    auto parser = KXHTMLParser::create("<p>a</p>", 0);
    {
        // This pointer is the test's only hold on the delegate and ends with the block, before
        // parse() runs. The parse must still succeed with nobody listening.
        auto delegate = std::make_shared<RecordingDelegate>(kAll);
        parser->setDelegate(delegate);
    }
    EXPECT_TRUE(parser->parse());
}

TEST(KXHTMLParser, EncodingsDeclaredGivenOrDetected) {
    struct Case {
        const char* name;
        QByteArray html;
        quint64 encoding;
        QString text;
    };
    const QString chinese = QStringLiteral("中文");
    // The text is 9 UTF-16 units (3 for the opening tag, 2 characters, 4 for the closing tag),
    // hence 18 bytes. The length is explicit because ASCII characters contain zero bytes in
    // UTF-16. The units are in the machine's own order, which has to be little-endian to agree
    // with the mark FF FE.
    const QByteArray utf16 =
        QByteArray("\xFF\xFE", 2) +
        QByteArray(reinterpret_cast<const char*>(QStringLiteral("<p>中文</p>").utf16()), 18);
    // D6 D0 and CE C4 are the two characters in GBK. The case below passes UTF-8 along with these
    // bytes, so it also checks that the declaration in the document wins over the encoding given.
    const QByteArray gbk("<html><head><meta charset=\"gbk\"></head><body><p>\xD6\xD0\xCE\xC4</p>"
                         "</body></html>");
    const QList<Case> cases = {
        {"utf-8 given", QByteArray("<p>") + chinese.toUtf8() + "</p>",
         KXHTMLParser::kUTF8StringEncoding, chinese},
        {"utf-8 declared in meta",
         QByteArray("<head><meta charset=\"utf-8\"></head><p>") + chinese.toUtf8() + "</p>", 0,
         chinese},
        // Without a hint or declaration HTML is read as Latin-1.
        {"undeclared", QByteArray("<p>\xE4</p>"), 0, QStringLiteral("ä")},
        {"utf-16 byte order mark", utf16, 0, chinese},
        {"gbk declared in meta", gbk, KXHTMLParser::kUTF8StringEncoding, chinese},
        {"latin-1 given", QByteArray("<p>caf\xE9</p>"), 5, QStringLiteral("café")},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.html, kAll, c.encoding);
        EXPECT_EQ(textEvents(parsed.delegate->log).join(QString()), c.text) << c.name;
    }
}

TEST(KXHTMLParser, MalformedInputNeverCrashesAndKeepsText) {
    struct Case {
        const char* name;
        QByteArray html;
        QString mustContain;
    };
    QByteArray junk;
    // A fixed formula instead of random numbers, so every run sees the same bytes: 13, 252, 235
    // and so on. As 7919 is odd, each stretch of 256 steps covers every byte value once, 16 times
    // over in all.
    for (int i = 0; i < 4096; ++i) {
        junk.append(char((i * 7919 + 13) % 256));
    }
    // A case without expected text only has to finish. The nul case passes its length of 19, since
    // the array would otherwise end at the first zero byte; both zeros are dropped from the text,
    // which leaves "abc".
    const QList<Case> cases = {
        {"unknown declared encoding",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=x-nonsense\"><p>ok</p>",
         QStringLiteral("ok")},
        {"invalid utf-8", "<p>a\xFF\xFE\xC3(b</p>", QStringLiteral("a")},
        {"unclosed tags", "<div><p><b><i>deep", QStringLiteral("deep")},
        {"binary junk", junk, QString()},
        {"nul bytes do not end the parse", QByteArray("<p>a\0b</p>\0<p>c</p>", 19),
         QStringLiteral("abc")},
        {"only a tag opener", "<", QString()},
        {"doctype and xml declaration",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
         "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\"><html><body><p>typed</p></body></html>",
         QStringLiteral("typed")},
        {"unknown entity", "<p>&bogus; &#xD800; &#99999999;</p>", QStringLiteral("&bogus;")},
    };
    for (const Case& c : cases) {
        // Every set of messages: libxml2's own handlers fill the slots a delegate leaves empty.
        for (const quint32 answered : {kAll, quint32(KXHTMLParserDelegate::FoundCharacters)}) {
            const Parsed parsed = parse(c.html, answered);
            EXPECT_TRUE(textEvents(parsed.delegate->log).join(QString()).contains(c.mustContain))
                << c.name;
        }
    }
}

// The way back gives a lower-case name, so "UTF-8" returns as "utf-8". An unknown name maps to
// kInvalidEncoding, and that value maps back to a null string.
TEST(KXHTMLParser, EncodingNamesConvertBothWays) {
    EXPECT_EQ(KXHTMLParser::encodingForIANACharSetName(QStringLiteral("UTF-8")), 4u);
    EXPECT_EQ(KXHTMLParser::encodingForIANACharSetName(QStringLiteral("GB18030")), 0x80000632u);
    EXPECT_EQ(KXHTMLParser::encodingForIANACharSetName(QStringLiteral("klingon")),
              KXHTMLParser::kInvalidEncoding);
    EXPECT_EQ(KXHTMLParser::ianaCharSetNameForEncoding(4), QStringLiteral("utf-8"));
    EXPECT_TRUE(KXHTMLParser::ianaCharSetNameForEncoding(KXHTMLParser::kInvalidEncoding).isNull());
}

// An encoding that can't be used doesn't stop a parser from being created; the input is read as if
// none had been given.
TEST(KXHTMLParser, UnknownGivenEncodingParsesWithoutHint) {
    const Parsed parsed = parse("<p>plain</p>", kAll, KXHTMLParser::kInvalidEncoding);
    EXPECT_EQ(textEvents(parsed.delegate->log).join(QString()), QStringLiteral("plain"));
}

} // namespace kxhtmlparsertest
