// The tracks a book package lists: the "audio/mpeg" binding and its handler document's play
// list, the manifest's audio items when the handler item is missing, the last of repeated
// nodes, namespaces, and sources that may only lead inside the book or over http(s).

#include "tests/readaloud/AudioBookFixture.h"

#include "controller/bookshelf/read/audioplay/BookAudioTrack.h"
#include "controller/bookshelf/read/audioplay/ReadAudioPlayManager.h"

#include <gtest/gtest.h>

namespace tracklisttest {

using namespace audiobook;

namespace {

// Expected values for one track, filled by position in the case tables, so the field order
// matters. link and linkText default to empty, which lets a case for a track without a link stop
// after src.
struct Expected {
    QString id;
    QString title;
    QString desc;
    // Relative to OEBPS/ for a book file, an absolute address, or "" for no source.
    QString src;
    QString link = {};
    QString linkText = {};
};

// Gives the track ids in list order. It serves the failure message of the size check, so that a
// wrong count also shows which tracks came back.
QStringList describe(const ReadAudioPlayManager::Tracks& tracks) {
    QStringList lines;
    for (const auto& track : tracks) {
        lines << track->trackID();
    }
    return lines;
}

// Binds the player to the book, takes its list and unbinds it again.
ReadAudioPlayManager::Tracks tracksOf(const std::shared_ptr<EPub>& epub) {
    // The player is one shared instance, so a call that left a book bound would carry it into the
    // next case.
    ReadAudioPlayManager& player = ReadAudioPlayManager::sharedInstance();
    player.setupTrackListWithEpub(epub);
    // The list goes into a local before unload(), because the caller checks the tracks after the
    // player has let go of the book.
    ReadAudioPlayManager::Tracks tracks = player.allTrackList();
    player.unload();
    return tracks;
}

// Turns the src of an Expected into the text that srcURL() should give. An empty value and one
// starting with "http" pass through as written; "audio/t1.mp3" becomes the file address of that
// file in the opened book. A book path used in a case must therefore not begin with "http".
QString expectedSource(const std::shared_ptr<EPub>& epub, const QString& src) {
    if (src.isEmpty() || src.startsWith(QLatin1String("http"))) {
        return src;
    }
    return QUrl::fromLocalFile(bookFile(epub, src)).toString();
}

} // namespace

TEST(TrackList, BuildsTracksFromTheBookPackage) {
    // The handler document is stored as Text/tracks.xhtml and its references count from there:
    // "../audio/t1.mp3" is expected as audio/t1.mp3, and "chapter3.xhtml#p7" as
    // Text/chapter3.xhtml#p7.
    const QString standard =
        trackElement(QStringLiteral("t1"), QStringLiteral("第一章"), QStringLiteral("朗读者"),
                     QStringLiteral("chapter3.xhtml#p7"), QStringLiteral("../audio/t1.mp3"));
    struct Case {
        const char* name;
        Book book;
        std::vector<Expected> expected;
    };
    // An audio item alone gives no tracks; the fallback to the manifest needs a binding whose
    // handler item is missing, and it uses the file name as the title. In the case of repeated
    // nodes the second binding, handler item, list and title win, which leaves t2 titled "New",
    // and the <li> without an id gives no track. A track whose audio element is not accepted stays
    // in the list with an empty source, as n1 and n2 show.
    const std::vector<Case> cases = {
        {"no binding, audio items unused",
         {audioItem(QStringLiteral("a1"), QStringLiteral("audio/track01.mp3")), QString()},
         {}},
        {"handler id names no item: the manifest's audio items",
         {audioItem(QStringLiteral("a1"), QStringLiteral("audio/track01.mp3")) +
              audioItem(QStringLiteral("a2"), QStringLiteral("http://example.com/x/track02.mp3")),
          binding(QStringLiteral("missing"))},
         {{QStringLiteral("a1"),
           QStringLiteral("track01.mp3"),
           {},
           QStringLiteral("audio/track01.mp3")},
          {QStringLiteral("a2"),
           QStringLiteral("track02.mp3"),
           {},
           QStringLiteral("http://example.com/x/track02.mp3")}}},
        {"a play-list track with its link and local source",
         {handlerItem(),
          binding(),
          {{QStringLiteral("Text/tracks.xhtml"), handlerDocument(playList(standard)).toUtf8()}}},
         {{QStringLiteral("t1"), QStringLiteral("第一章"), QStringLiteral("朗读者"),
           QStringLiteral("audio/t1.mp3"), QStringLiteral("Text/chapter3.xhtml#p7"),
           QStringLiteral("link go")}}},
        {"an absolute http source stays as written",
         {handlerItem(),
          binding(),
          {{QStringLiteral("Text/tracks.xhtml"),
            handlerDocument(
                playList(trackElement(QStringLiteral("t1"), QStringLiteral("T"), QString(),
                                      QStringLiteral("c.xhtml"),
                                      QStringLiteral("https://cdn.example.com/a/t1.mp3"))))
                .toUtf8()}}},
         {{QStringLiteral("t1"),
           QStringLiteral("T"),
           {},
           QStringLiteral("https://cdn.example.com/a/t1.mp3"),
           QStringLiteral("Text/c.xhtml"),
           QStringLiteral("link go")}}},
        {"the last binding, handler item, play list and title count",
         {handlerItem(QStringLiteral("h"), QStringLiteral("Text/old.xhtml")) + handlerItem(),
          QStringLiteral("<bindings><mediaType media-type=\"audio/mpeg\" handler=\"gone\"/>"
                         "<mediaType media-type=\"audio/mpeg\" handler=\"h\"/></bindings>"),
          {{QStringLiteral("Text/tracks.xhtml"),
            handlerDocument(
                playList(trackElement(QStringLiteral("first"), QStringLiteral("A"), QString(),
                                      QStringLiteral("c.xhtml"), QStringLiteral("a.mp3"))) +
                QStringLiteral("<ol class=\"rx-audio-play-list\">\n  <li id=\"t2\"><p "
                               "class=\"track-title\">Old</p><p class=\"track-title\">New</p>"
                               "<audio src=\"b.mp3\"/></li>\n  <li>no id</li>\n</ol>"))
                .toUtf8()},
           {QStringLiteral("Text/b.mp3"), QByteArray("x")}}},
         {{QStringLiteral("t2"), QStringLiteral("New"), {}, QStringLiteral("Text/b.mp3")}}},
        {"audio outside the handler's namespace or nested deeper has no source",
         {handlerItem(),
          binding(),
          {{QStringLiteral("Text/tracks.xhtml"),
            handlerDocument(
                playList(QStringLiteral("<li id=\"n1\"><audio xmlns=\"\" src=\"a.mp3\"/></li>"
                                        "<li id=\"n2\"><div><audio src=\"a.mp3\"/></div></li>")))
                .toUtf8()}}},
         {{QStringLiteral("n1"), {}, {}, {}}, {QStringLiteral("n2"), {}, {}, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto epub = open(QStringLiteral("tracks"), c.book);
        const ReadAudioPlayManager::Tracks tracks = tracksOf(epub);
        // This has to stop the case on a mismatch, because the loop below uses the track index on
        // c.expected and would read past its end if there were more tracks than expected.
        ASSERT_EQ(tracks.size(), c.expected.size()) << describe(tracks).join(u',').toStdString();
        for (size_t i = 0; i < tracks.size(); ++i) {
            const BookAudioTrack& track = *tracks[i];
            const Expected& want = c.expected[i];
            EXPECT_EQ(track.trackID(), want.id);
            EXPECT_EQ(track.trackTitle(), want.title);
            EXPECT_EQ(track.trackDesc(), want.desc);
            EXPECT_EQ(track.srcURL().toString(), expectedSource(epub, want.src));
            // fromLocalFile treats the whole text as a file name, so the '#' of
            // "Text/chapter3.xhtml#p7" comes out as "%23". Putting the '#' back gives the address
            // with p7 as its fragment, which is the form linkURL() must have.
            EXPECT_EQ(track.linkURL().toString(),
                      want.link.isEmpty() ? QString()
                                          : QUrl::fromLocalFile(bookFile(epub, want.link))
                                                .toString()
                                                .replace(QLatin1String("%23"), QLatin1String("#")));
            EXPECT_EQ(track.linkText(), want.linkText);
            // A track is local when it has a source and that source is a book file. "audio/t1.mp3"
            // is local, the https address is not, and neither is a track with no source such as
            // n1.
            EXPECT_EQ(track.isLocal(), want.src.size() > 0 && !want.src.startsWith(u"http"));
        }
    }
}

// Sources and handler documents that would lead out of the book, or to other schemes, give no
// source (or no list); a quote in the handler id is only ever a literal in the query.
TEST(TrackList, SourcesStayInsideTheBookAndIdsStayLiterals) {
    struct Case {
        const char* src;
    };
    // The list mixes a path from the root, a climb above the book folder, schemes other than
    // http(s), and an http address with an empty host. The last one has an accepted scheme, so the
    // missing host is what must rule it out.
    for (const char* src : {"/audio/t1.mp3", "../../../../../etc/passwd", "file:///etc/passwd",
                            "ftp://example.com/a.mp3", "javascript:alert(1)",
                            "data:audio/mpeg;base64,AAAA", "http:///nohost.mp3"}) {
        SCOPED_TRACE(src);
        const auto epub =
            open(QStringLiteral("outside"),
                 {handlerItem(),
                  binding(),
                  {{QStringLiteral("Text/tracks.xhtml"),
                    handlerDocument(
                        playList(trackElement(QStringLiteral("t"), QStringLiteral("T"), QString(),
                                              QStringLiteral("c.xhtml"), QString::fromLatin1(src))))
                        .toUtf8()}}});
        const auto tracks = tracksOf(epub);
        // The track itself stays in the list and loses only its source. The check also has to stop
        // here on an empty list, since tracks[0] is read next.
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_TRUE(tracks[0]->srcURL().isEmpty()) << tracks[0]->srcURL().toString().toStdString();
    }

    // A handler document outside the book is not read.
    const QString outside =
        QDir(platform::Paths::documents()).filePath(QStringLiteral("evil.xhtml"));
    // The file exists and holds a well-formed play list, so an empty result below is not explained
    // by a missing or broken document.
    writeFile(
        outside,
        handlerDocument(playList(trackElement(QStringLiteral("t"), QStringLiteral("T"), QString(),
                                              QStringLiteral("c.xhtml"), QStringLiteral("a.mp3"))))
            .toUtf8());
    // The two steps up from OEBPS/ leave the book's folder. The manifest has no audio items to
    // fall back on, so the list must be empty.
    EXPECT_TRUE(tracksOf(open(QStringLiteral("far"),
                              {handlerItem(QStringLiteral("h"), QStringLiteral("../../evil.xhtml")),
                               binding()}))
                    .empty());

    // Quotes in the handler id: found as written, and never widen the query.
    const QByteArray handler =
        handlerDocument(playList(trackElement(QStringLiteral("q"), QStringLiteral("Q"), QString(),
                                              QStringLiteral("c.xhtml"), QStringLiteral("a.mp3"))))
            .toUtf8();
    // XML reads &quot; as a plain quote, so the id holds both a single and a double quote.
    // Wrapping it in either kind of quote inside a query would end the literal too early, yet the
    // item must be found.
    const auto quoted = tracksOf(
        open(QStringLiteral("quoted"), {handlerItem(QStringLiteral("h'1&quot;x")),
                                        binding(QStringLiteral("h'1&quot;x")),
                                        {{QStringLiteral("Text/tracks.xhtml"), handler}}}));
    ASSERT_EQ(quoted.size(), 1u);
    EXPECT_EQ(quoted[0]->trackID(), QStringLiteral("q"));
    // Read as query text, this id would be true for every item, the handler document would be used
    // and the track would be "q". Read as a plain id it matches nothing, so the manifest's audio
    // item "a1" is listed. The track id tells the two outcomes apart.
    const auto injected = tracksOf(
        open(QStringLiteral("injected"),
             {handlerItem() + audioItem(QStringLiteral("a1"), QStringLiteral("track01.mp3")),
              binding(QStringLiteral("x' or '1'='1")),
              {{QStringLiteral("Text/tracks.xhtml"), handler}}}));
    ASSERT_EQ(injected.size(), 1u);
    EXPECT_EQ(injected[0]->trackID(), QStringLiteral("a1"));
}

} // namespace tracklisttest
