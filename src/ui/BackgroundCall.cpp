/*
 * Runs a body on its own thread and the delivery it returns on this object's thread: launch starts
 * it, the thread posts finish, and finish joins before it reads delivery_.
 */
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
        delivery_ = body(stop);
        QMetaObject::invokeMethod(this, "finish", Qt::QueuedConnection);
    });
}

void BackgroundCall::finish() {
    thread_.join(); // posting this was its last step: it waits for nothing
    running_ = false;
    // Moved out, with running_ already cleared, so the delivery may itself start the next call.
    std::function<void()> delivery = std::move(delivery_);
    delivery_ = nullptr;
    delivery();
}

void BackgroundCall::stop() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    // A finish already posted by the joined thread would otherwise run against the next call.
    QCoreApplication::removePostedEvents(this);
    delivery_ = nullptr;
    running_ = false;
}

} // namespace vemto
