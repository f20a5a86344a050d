#include "ui/BackgroundCall.h"

#include <QCoreApplication>

namespace vemto {

BackgroundCall::BackgroundCall() = default;

BackgroundCall::~BackgroundCall() {
    stop();
}

void BackgroundCall::launch(Body body) {
    stop();
    running_ = true;
    thread_ = std::jthread([this, body = std::move(body)](std::stop_token stop) {
        std::function<void()> delivery = body(stop);
        QMetaObject::invokeMethod(
            &receiver_, [this, delivery = std::move(delivery)] { finish(delivery); }, Qt::QueuedConnection);
    });
}

void BackgroundCall::finish(const std::function<void()>& delivery) {
    thread_.join(); // posting this was its last step: it waits for nothing
    running_ = false;
    delivery();
}

void BackgroundCall::stop() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    QCoreApplication::removePostedEvents(&receiver_);
    running_ = false;
}

} // namespace vemto
