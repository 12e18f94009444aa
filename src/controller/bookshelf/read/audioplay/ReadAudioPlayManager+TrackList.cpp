// The player's track list: the package document binds "audio/mpeg" to a handler document
// whose play-list element lists the tracks; without a handler item, every "audio/mpeg" item
// of the manifest is a track. Sources are kept only inside the unpacked book or over http(s).

#include "controller/bookshelf/read/audioplay/ReadAudioPlayManager.h"

#include "controller/bookshelf/read/audioplay/BookAudioTrack.h"
#include "epub/EPub.h"

#include <libxml/tree.h>

namespace {

constexpr char kPackageNamespace[] = "http://www.idpf.org/2007/opf";
constexpr char kPackagePrefix[] = "opf";
// XPath 1.0 has no default namespace: an unprefixed name matches only elements in no namespace.
// Elements under a plain xmlns declaration therefore need a made-up prefix before a query can name
// them.
constexpr char kBlankPackagePrefix[] = "rx";
constexpr char kBlankHandlerPrefix[] = "xhtml";
constexpr char kAudioMediaType[] = "audio/mpeg";
constexpr char kBindingStep[] = "mediaType[@media-type='audio/mpeg']";
constexpr char kHandlerAttribute[] = "handler";
constexpr char kItemStep[] = "item[@id=%1]";
constexpr char kAudioItemStep[] = "item[@media-type='audio/mpeg']";
constexpr char kPlayListQuery[] = "//*[@class='rx-audio-play-list']";
constexpr char kIdQuery[] = "@id";
constexpr char kTitleQuery[] = "*[@class='track-title']";
constexpr char kAuthorQuery[] = "*[@class='track-author']";
constexpr char kLinkQuery[] = "*[@class='track-link']";
constexpr char kHrefQuery[] = "./@href";
// The prefix resolves through the handler's root namespaces, either one declared as "xhtml" or the
// blank one entered under that name.
constexpr char kAudioQuery[] = "xhtml:audio[@src]";
constexpr char kSrcQuery[] = "@src";

// Where several nodes match, the last one counts. A failed query and an empty result both give
// null.
_xmlNode* lastNode(const std::optional<EPubXml::Nodes>& nodes) {
    return nodes && !nodes->empty() ? nodes->back() : nullptr;
}

// The last node of the expression evaluated on `context` (the document root without one).
_xmlNode* singleNode(_xmlDoc* document, const QString& xpath, _xmlNode* context,
                     const EPubXml::Namespaces& namespaces = {}) {
    return lastNode(EPubXml::query(document, xpath, namespaces, context));
}

QString singleString(_xmlDoc* document, const char* xpath, _xmlNode* context) {
    _xmlNode* node = singleNode(document, QString::fromLatin1(xpath), context);
    return node ? EPubXml::stringValue(node) : QString();
}

// The namespaces the root declares, one with a blank prefix entered under `blankPrefix`.
EPubXml::Namespaces rootNamespaces(_xmlDoc* document, const char* blankPrefix) {
    EPubXml::Namespaces namespaces;
    for (auto [prefix, uri] : EPubXml::declaredNamespaces(xmlDocGetRootElement(document))) {
        if (prefix.trimmed().isEmpty()) {
            prefix = QString::fromLatin1(blankPrefix);
        }
        namespaces.emplace_back(prefix, uri);
    }
    return namespaces;
}

// Gives null for a URL that is not a local file, for unreadable content and for text that does not
// parse. The returned pointer owns the tree, so callers must hold it for as long as they use nodes
// from it.
std::shared_ptr<_xmlDoc> parsedBookFile(EPub& epub, const QUrl& url) {
    if (!url.isLocalFile()) {
        return nullptr;
    }
    const auto text = epub.fileContentAtPath(url.toLocalFile());
    return text ? EPubXml::parseXml(*text) : nullptr;
}

} // namespace

QUrl ReadAudioPlayManager::trackSourceURL(const EPub& epub, const QString& source,
                                          const QUrl& document) {
    if (source.isEmpty()) {
        return {};
    }
    const QUrl written(source);
    // A source with a host stands as written; one without is taken relative to the document naming
    // it. With a document in "text/", the source "../audio/1.mp3" leads to "audio/1.mp3" beside
    // that folder.
    const QUrl url = written.host().isEmpty() ? document.resolved(written) : written;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") {
        // A web address can still lack a host at this point, as "http:a.mp3" does, and is then
        // dropped.
        return url.host().isEmpty() ? QUrl() : url;
    }
    // A file is played only from inside the unpacked book.
    if (url.isLocalFile() && url.host().isEmpty() && epub.pathInBook(url.toLocalFile())) {
        return url;
    }
    return {};
}

// Tries the step under each prefix in the given order and returns the matches of the first that
// has some, so results of different namespaces are not mixed. With the prefix "rx", the step
// "item[@id='a']" is asked as "//rx:item[@id='a']". The unprefixed form comes last, for documents
// without namespaces.
EPubXml::Nodes ReadAudioPlayManager::nodesWithNodeName(const QString& step,
                                                       const EPubXml::Namespaces& namespaces,
                                                       _xmlDoc* document) {
    for (const auto& [prefix, uri] : namespaces) {
        // Both values go into one arg() call, which replaces in a single pass: a "%1" or "%2"
        // inside the step stays as text.
        const auto nodes =
            EPubXml::query(document, QStringLiteral("//%1:%2").arg(prefix, step), namespaces);
        if (nodes && !nodes->empty()) {
            return *nodes;
        }
    }
    return EPubXml::query(document, QStringLiteral("//%1").arg(step)).value_or(EPubXml::Nodes{});
}

// Parses anew on each call and stores nothing; allTrackList() keeps the result. Any document that
// cannot be read gives an empty list and not an error.
std::vector<std::shared_ptr<BookAudioTrack>> ReadAudioPlayManager::parseTrackListFromOPF() {
    std::vector<std::shared_ptr<BookAudioTrack>> tracks;
    if (!currentEpub_) {
        return tracks;
    }
    EPub& epub = *currentEpub_;
    // 1.-2. The package document and its "audio/mpeg" binding.
    const auto package = parsedBookFile(epub, opfURL_);
    if (!package) {
        return tracks;
    }
    EPubXml::Namespaces namespaces = rootNamespaces(package.get(), kBlankPackagePrefix);
    const QString opfPrefix = QString::fromLatin1(kPackagePrefix);
    // The standard package namespace is added only when the root does not use "opf" itself; a
    // prefix the book declares keeps the book's meaning.
    if (std::none_of(namespaces.begin(), namespaces.end(),
                     [&](const auto& entry) { return entry.first == opfPrefix; })) {
        namespaces.emplace_back(opfPrefix, QString::fromLatin1(kPackageNamespace));
    }
    const EPubXml::Nodes bindings =
        nodesWithNodeName(QString::fromLatin1(kBindingStep), namespaces, package.get());
    // Without a binding the list stays empty, even if the manifest holds audio items; the manifest
    // fallback below needs a binding whose handler item is not found.
    if (bindings.empty()) {
        return tracks;
    }
    // 3.-4. The handler item, named by a quoted literal so that no id can change the query.
    const QString handlerID = EPubXml::attribute(bindings.back(), kHandlerAttribute);
    const EPubXml::Nodes handlers =
        nodesWithNodeName(QString::fromLatin1(kItemStep).arg(EPubXml::xpathLiteral(handlerID)),
                          namespaces, package.get());
    if (handlers.empty()) {
        // 7. Every audio item of the manifest is a track of its own.
        for (_xmlNode* item :
             nodesWithNodeName(QString::fromLatin1(kAudioItemStep), namespaces, package.get())) {
            auto track = std::make_shared<BookAudioTrack>();
            track->setTrackID(EPubXml::attribute(item, "id"));
            const QString href = EPubXml::attribute(item, "href");
            // A source outside the allowed places becomes an empty URL. The track is still listed,
            // and playing or downloading it then shows the cannot-play message.
            track->setSrcURL(trackSourceURL(epub, href, opfURL_));
            // The title comes from the address as written and not from the filtered source, so a
            // refused track keeps its name: "audio/ch1.mp3" gives "ch1.mp3".
            const QUrl named =
                QUrl(href).host().isEmpty() ? opfURL_.resolved(QUrl(href)) : QUrl(href);
            track->setTrackTitle(named.fileName());
            tracks.push_back(std::move(track));
        }
        return tracks;
    }
    const QUrl handlerURL = opfURL_.resolved(QUrl(EPubXml::attribute(handlers.back(), "href")));
    // 5. The handler document and its play-list element.
    const auto handler = parsedBookFile(epub, handlerURL);
    // This node lives inside the handler's tree, so `handler` must stay in scope through the loop
    // below.
    _xmlNode* playList =
        handler ? singleNode(handler.get(), QString::fromLatin1(kPlayListQuery), nullptr) : nullptr;
    if (!playList) {
        return tracks;
    }
    // Only the audio query needs these: the others match elements by class with "*", whatever
    // their namespace.
    const EPubXml::Namespaces handlerNamespaces =
        rootNamespaces(handler.get(), kBlankHandlerPrefix);
    // 6. One track per child with an id.
    for (_xmlNode* child = playList->children; child; child = child->next) {
        const QString id = singleString(handler.get(), kIdQuery, child);
        if (id.isEmpty()) {
            continue;
        }
        auto track = std::make_shared<BookAudioTrack>();
        track->setTrackID(id);
        track->setTrackTitle(singleString(handler.get(), kTitleQuery, child));
        track->setTrackDesc(singleString(handler.get(), kAuthorQuery, child));
        // The link is read on two levels: the outer "track-link" element gives the text, and a
        // direct child of the same class gives the address. Without that inner element the text is
        // kept and no address is set.
        if (_xmlNode* link = singleNode(handler.get(), QString::fromLatin1(kLinkQuery), child)) {
            track->setLinkText(EPubXml::stringValue(link));
            _xmlNode* inner = singleNode(handler.get(), QString::fromLatin1(kLinkQuery), link);
            _xmlNode* href =
                inner ? singleNode(handler.get(), QString::fromLatin1(kHrefQuery), inner) : nullptr;
            if (href) {
                track->setLinkURL(handlerURL.resolved(QUrl(EPubXml::stringValue(href))));
            }
        }
        if (_xmlNode* audio = singleNode(handler.get(), QString::fromLatin1(kAudioQuery), child,
                                         handlerNamespaces)) {
            // Resolved against the handler document and not the package, since the source is
            // written there. A child without a matching audio element is still added, with no
            // source set.
            track->setSrcURL(
                trackSourceURL(epub, singleString(handler.get(), kSrcQuery, audio), handlerURL));
        }
        tracks.push_back(std::move(track));
    }
    return tracks;
}
