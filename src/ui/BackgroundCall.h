#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <stop_token>
#include <thread>
#include <utility>

namespace vemto {

// The window's one way to run work off the GUI thread: work(stop) runs on a thread of its own,
// then done(result) runs on the thread that made this object, once the work has ended and only
// while the context object lives, so a closed dialog or window never gets a call.
// The owner's end (or stop()) stops the work and waits for it: work that may wait for the GUI
// thread (a box asked through the UI port) must give up when its stop token is stopped.
class BackgroundCall : public QObject {
    Q_OBJECT
public:
    BackgroundCall();
    ~BackgroundCall() override;

    // One call at a time: a call still going is stopped first.
    template <typename Work, typename Done> void start(QObject* context, Work work, Done done) {
        launch([work = std::move(work), done = std::move(done),
                guard = QPointer<QObject>(context)](std::stop_token stop) mutable -> std::function<void()> {
            auto result = work(stop);
            return [done = std::move(done), guard = std::move(guard), result = std::move(result)]() mutable {
                if (guard) {
                    done(std::move(result));
                }
            };
        });
    }

    // From start() until done has run or the call was stopped.
    bool running() const { return running_; }
    // Asks the work to stop and waits for its end; done is not called, even for a result that
    // was already on its way.
    void stop();

private Q_SLOTS:
    // Posted by the thread as its last step. The event carries no data: the result is taken
    // once the thread is joined, a hand-over that ThreadSanitizer sees (Qt's queue it does not).
    void finish();

private:
    // body runs on the thread and returns what is to run on this object's thread afterwards.
    using Body = std::function<std::function<void()>(std::stop_token)>;
    void launch(Body body);

    std::jthread thread_;
    std::function<void()> delivery_; // written by the thread, read once it is joined
    bool running_ = false;
};

} // namespace vemto
