#pragma once
// One job that shares a note of a book on a channel (a microblog, a chat, the community). How
// a job is made is the sharing module's: it installs its maker, and until one is installed no
// job is made and nothing is shared. Main thread.

#include "platform/views/WeakDelegate.h"
#include "share/ShareNoteKitDelegate.h"

#include <QtCore/QtGlobal>

#include <functional>
#include <memory>

class BookModel;
class BookNoteItem;

class ShareNoteKit {
public:
    // Channels.
    static constexpr qint64 kChannelSinaWeibo = 1;
    static constexpr qint64 kChannelWeChatMoments = 4;
    static constexpr qint64 kChannelWeChatChat = 5;
    // The share that follows making a note public.
    static constexpr qint64 kChannelAfterMadePublic = 6;

    using Maker = std::function<std::shared_ptr<ShareNoteKit>(std::shared_ptr<BookNoteItem> note,
                                                              std::shared_ptr<BookModel> ebook)>;

    virtual ~ShareNoteKit() = default;

    // `initWithNote:ebook:`: a job of the installed maker; null while none is installed.
    static std::shared_ptr<ShareNoteKit> initWithNote(std::shared_ptr<BookNoteItem> note,
                                                      std::shared_ptr<BookModel> ebook);
    // Installs how jobs are made (an empty maker: none again).
    static void install(Maker maker);

    virtual const std::shared_ptr<BookNoteItem>& note() const = 0;
    virtual qint64 channel() const = 0;
    virtual void setChannel(qint64 channel) = 0;
    // Starts the share; the delegate hears how it ends.
    virtual void share() = 0;

    ShareNoteKitDelegate* delegate() const { return delegate_.get(); }
    // Not owned: a QObject delegate that goes away is never called.
    void setDelegate(ShareNoteKitDelegate* delegate) { delegate_.reset(delegate); }

private:
    platform::WeakDelegate<ShareNoteKitDelegate> delegate_;
};
