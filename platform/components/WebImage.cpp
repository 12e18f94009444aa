/*
 * Gives each picture slot of a view at most one current load and drops results that no longer
 * belong to it. The public functions wrap the view's setter in a callback and pass it with a slot
 * name to startLoad, which finds or creates the Binding under that name, applies the placeholder
 * and asks the shared ImageLoader for the picture. The Binding holds the slot's URL, token and
 * generation; the cancel and URL functions reach it by the same name. A result counts only while
 * its generation is still the Binding's.
 */
#include "platform/components/WebImage.h"

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Screen.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace platform::webimage {

namespace {

// The load one picture slot of a view has running; a child of the view, so it goes with it.
class Binding : public QObject {
public:
    explicit Binding(QObject* view, const QString& slot)
        : QObject(view) {
        setObjectName(slot);
    }
    ~Binding() override { cancel(); }

    // Raising the generation first makes a callback that still arrives stale. The URL stays, so
    // imageURL keeps reporting it after a cancel.
    void cancel() {
        ++generation;
        ImageLoader::sharedLoader().cancel(token);
        token = 0;
    }

    QUrl url;
    ImageLoader::Token token = 0;
    quint64 generation = 0;
};

// Direct children only, so a load belonging to a nested view is not mistaken for this one's. Null
// until the slot's first load.
Binding* findBinding(const QObject& view, const QString& slot) {
    return view.findChild<Binding*>(slot, Qt::FindDirectChildrenOnly);
}

QString imageSlot() {
    return QStringLiteral("webimage.image");
}
// One slot per kind and state, so their loads do not replace each other: (true, 2) gives
// "webimage.background.2", (false, 0) gives "webimage.image.0".
QString buttonSlot(bool background, unsigned state) {
    return QStringLiteral("webimage.%1.%2")
        .arg(background ? QStringLiteral("background") : QStringLiteral("image"))
        .arg(state);
}

void startLoad(QObject& view, const QString& slot, const QUrl& url, const Image& placeholder,
               ImageLoadOptions options, Completion completion,
               const std::function<void(const Image&)>& apply, const ImageFit& fit = ImageFit()) {
    Binding* binding = findBinding(view, slot);
    if (!binding)
        binding = new Binding(&view, slot); // owned by the view
    // The earlier load ends only after the new one is registered, so giving a view the URL it is
    // already loading (a table reloading its cells) joins the running download.
    const ImageLoader::Token previous = binding->token;
    ++binding->generation;
    binding->token = 0;
    binding->url = url;
    apply(placeholder);
    const QPointer<Binding> guard(binding);
    const quint64 generation = binding->generation;
    const ImageLoader::Token token = ImageLoader::sharedLoader().load(
        url, options,
        [guard, generation, apply,
         completion = std::move(completion)](const ImageLoadResult& result) {
            // If a second load raises the generation from 1 to 2, a late result carrying 1 stops
            // here, with neither picture nor completion.
            if (!guard || guard->generation != generation)
                return;
            // Cleared before the completion runs, since that may start another load in this slot
            // and store its token.
            guard->token = 0;
            if (result.isSuccess())
                apply(result.image);
            if (completion)
                completion(result);
        },
        fit);
    ImageLoader::sharedLoader().cancel(previous);
    // The callback may already have run inside load() and started a newer load; the generation
    // check keeps this token from overwriting the newer one.
    if (guard && guard->generation == generation && token != 0)
        guard->token = token;
}

} // namespace

void setImageWithURL(ImageView& view, const QUrl& url, const Image& placeholder,
                     ImageLoadOptions options, Completion completion) {
    const QPointer<ImageView> target(&view);
    ImageFit fit;
    // Measured once, at the call: a view resized later keeps a picture fitted to its old bounds.
    if (hasOption(options, ImageLoadOption::FitToView)) {
        fit.box = view.bounds().size();
        fit.scale = Screen::mainScreen().scale();
        fit.mode = view.contentMode();
        fit.part = view.contentsRect();
    }
    startLoad(
        view, imageSlot(), url, placeholder, options, std::move(completion),
        [target](const Image& image) {
            if (target)
                target->setImage(image);
        },
        fit);
}

void setImageWithURL(Button& button, const QUrl& url, const Image& placeholder,
                     ImageLoadOptions options, Completion completion, unsigned state) {
    const QPointer<Button> target(&button);
    startLoad(button, buttonSlot(false, state), url, placeholder, options, std::move(completion),
              [target, state](const Image& image) {
                  if (target)
                      target->setImage(image, state);
              });
}

void setBackgroundImageWithURL(Button& button, const QUrl& url, const Image& placeholder,
                               ImageLoadOptions options, Completion completion, unsigned state) {
    const QPointer<Button> target(&button);
    startLoad(button, buttonSlot(true, state), url, placeholder, options, std::move(completion),
              [target, state](const Image& image) {
                  if (target)
                      target->setBackgroundImage(image, state);
              });
}

void cancelCurrentImageLoad(ImageView& view) {
    if (Binding* binding = findBinding(view, imageSlot()))
        binding->cancel();
}

// Leaves a background load of the same state running, as it has its own slot.
void cancelCurrentImageLoad(Button& button, unsigned state) {
    if (Binding* binding = findBinding(button, buttonSlot(false, state)))
        binding->cancel();
}

QUrl imageURL(const ImageView& view) {
    const Binding* binding = findBinding(view, imageSlot());
    return binding ? binding->url : QUrl();
}

QUrl imageURL(const Button& button, unsigned state) {
    const Binding* binding = findBinding(button, buttonSlot(false, state));
    return binding ? binding->url : QUrl();
}

} // namespace platform::webimage
