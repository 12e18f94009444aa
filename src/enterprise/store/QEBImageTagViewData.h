#pragma once
// What an image tag shows: a picture's address and a title. Any model with the two texts
// (`imageUrl()` and `title()`) becomes tag data through QEBImageTagItem, which keeps the model
// so that a tap can hand it back.

#include <QtCore/QString>

#include <memory>

class QEBImageTagViewData {
public:
    virtual ~QEBImageTagViewData() = default;
    virtual QString imageUrl() const = 0;
    virtual QString title() const = 0;
};

template <class Model>
class QEBImageTagItem : public QEBImageTagViewData {
public:
    explicit QEBImageTagItem(std::shared_ptr<Model> model)
        : model_(std::move(model)) {}

    QString imageUrl() const override { return model_ ? model_->imageUrl() : QString(); }
    QString title() const override { return model_ ? model_->title() : QString(); }
    const std::shared_ptr<Model>& model() const { return model_; }

private:
    std::shared_ptr<Model> model_;
};
