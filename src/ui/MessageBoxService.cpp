/*
 * Shows the program's message boxes, or answers them from a script without showing any. Each entry
 * point first calls scriptedAnswer(), which records the message and may supply the answer; only
 * without one is a real box built by makeBox(). The blocking functions run it through RunModal(),
 * while open() returns at once and reports through a callback. The script and the record are
 * shared state behind one mutex.
 */
#include "ui/MessageBoxService.h"

#include <QPointer>
#include <QPushButton>
#include <deque>
#include <mutex>

namespace vemto {

namespace {

// next is used up in order, one answer per box; fallback serves once next is empty and is not used
// up. With neither, a real box appears.
struct HookState {
    std::mutex mutex;
    std::deque<MessageBoxService::Answer> next;
    std::optional<MessageBoxService::Answer> fallback;
    QList<MessageBoxService::Record> shown;
};

// A counter rather than a flag, because a modal box runs its own event loop, in which another one
// can open.
int g_modalBoxes = 0; // GUI thread only

// Runs a box modally, counting it as open meanwhile.
int RunModal(QMessageBox& box) {
    ++g_modalBoxes;
    const int result = box.exec();
    --g_modalBoxes;
    return result;
}

HookState& Hook() {
    static HookState state;
    return state;
}

} // namespace

QString MessageBoxService::programCaption() {
    return QStringLiteral("Vemto");
}

std::optional<MessageBoxService::Answer> MessageBoxService::scriptedAnswer(const QString& text,
                                                                           const QString& caption,
                                                                           bool question,
                                                                           bool cancelByDefault) {
    HookState& hook = Hook();
    std::lock_guard lock(hook.mutex);
    // Recorded before an answer is looked for, so boxes really shown are listed too.
    hook.shown.append({text, caption.isEmpty() ? programCaption() : caption, question, cancelByDefault});
    if (!hook.next.empty()) {
        const Answer answer = hook.next.front();
        hook.next.pop_front();
        return answer;
    }
    return hook.fallback;
}

QMessageBox* MessageBoxService::makeBox(QWidget* parent, const QString& text, const QString& caption,
                                        bool question, QMessageBox::Icon icon) {
    auto* box = new QMessageBox(icon, caption.isEmpty() ? programCaption() : caption, text,
                                question ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("messageBox"));
    box->setDefaultButton(QMessageBox::Ok);
    // Escape or closing the window thus counts as Cancel for a question and as Ok for a plain
    // message.
    box->setEscapeButton(question ? QMessageBox::Cancel : QMessageBox::Ok);
    return box;
}

void MessageBoxService::showMessage(QWidget* parent, const QString& text, const QString& caption,
                                    QMessageBox::Icon icon) {
    if (scriptedAnswer(text, caption, false)) {
        return;
    }
    // The box can be destroyed with its parent while exec() runs. QPointer then turns null, and
    // the delete below does nothing instead of freeing it twice.
    QPointer<QMessageBox> box = makeBox(parent, text, caption, false, icon);
    RunModal(*box);
    delete box;
}

bool MessageBoxService::askOkCancel(QWidget* parent, const QString& text, const QString& caption,
                                    QMessageBox::Icon icon) {
    if (const auto answer = scriptedAnswer(text, caption, true)) {
        // A scripted Other counts as a refusal here.
        return *answer == Answer::Ok;
    }
    QPointer<QMessageBox> box = makeBox(parent, text, caption, true, icon);
    const bool ok = RunModal(*box) == QMessageBox::Ok;
    delete box;
    return ok;
}

bool MessageBoxService::askBeforeDeleting(QWidget* parent, const QString& text) {
    const QString caption = QStringLiteral("确认删除");
    if (const auto answer = scriptedAnswer(text, caption, true, true)) {
        return *answer == Answer::Ok;
    }
    QPointer<QMessageBox> box = makeBox(parent, text, caption, true, QMessageBox::Warning);
    // Replaces the Ok default from makeBox(), so that pressing Enter by habit deletes nothing.
    box->setDefaultButton(QMessageBox::Cancel);
    const bool ok = RunModal(*box) == QMessageBox::Ok;
    delete box;
    return ok;
}

MessageBoxService::Answer MessageBoxService::askTwoWays(QWidget* parent, const QString& text,
                                                        const QString& okText, const QString& otherText) {
    if (const auto answer = scriptedAnswer(text, {}, true)) {
        return *answer;
    }
    QPointer<QMessageBox> box = makeBox(parent, text, {}, false, QMessageBox::Question);
    // makeBox() always adds an Ok button; it goes, as the three buttons here carry their own texts
    // and roles.
    box->removeButton(box->button(QMessageBox::Ok));
    QPushButton* ok = box->addButton(okText, QMessageBox::AcceptRole);
    QPushButton* other = box->addButton(otherText, QMessageBox::ActionRole);
    QPushButton* cancel = box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(cancel);
    RunModal(*box);
    // Read before the box is deleted. If the box is already gone, clicked is null and matches
    // neither button, so the result is Cancel.
    const QAbstractButton* clicked = box ? box->clickedButton() : nullptr;
    delete box;
    return clicked == ok ? Answer::Ok : clicked == other ? Answer::Other : Answer::Cancel;
}

QMessageBox* MessageBoxService::open(QWidget* parent, const QString& text, const QString& caption,
                                     bool question, std::function<void(bool)> done) {
    if (const auto answer = scriptedAnswer(text, caption, question)) {
        // With a scripted answer done runs before open() returns, so a caller must be ready for it
        // by then and must accept a null box.
        done(*answer == Answer::Ok);
        return nullptr;
    }
    QMessageBox* box =
        makeBox(parent, text, caption, question, question ? QMessageBox::Question : QMessageBox::Information);
    // The box deletes itself once closed, so the returned pointer must not be used after that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Not modal: a box that a background job asked for holds up only that job, never the window.
    box->setWindowModality(Qt::NonModal);
    QObject::connect(box, &QMessageBox::finished, box, [box, done = std::move(done)](int) {
        done(box->clickedButton() == box->button(QMessageBox::Ok));
    });
    box->show();
    return box;
}

int MessageBoxService::modalBoxesOpen() {
    return g_modalBoxes;
}

void MessageBoxService::setNextAnswer(Answer answer) {
    std::lock_guard lock(Hook().mutex);
    Hook().next.push_back(answer);
}

void MessageBoxService::setDefaultAnswer(std::optional<Answer> answer) {
    std::lock_guard lock(Hook().mutex);
    Hook().fallback = answer;
}

QList<MessageBoxService::Record> MessageBoxService::shown() {
    // Returns a copy made under the lock, which the caller can read while other messages are being
    // recorded.
    std::lock_guard lock(Hook().mutex);
    return Hook().shown;
}

QStringList MessageBoxService::shownTexts() {
    QStringList texts;
    // shown() takes the lock itself. Holding the mutex here as well would deadlock, as it is not
    // recursive.
    for (const Record& record : shown()) {
        texts.append(record.text);
    }
    return texts;
}

void MessageBoxService::clearShown() {
    std::lock_guard lock(Hook().mutex);
    Hook().shown.clear();
    // Unused answers go too, so they cannot reach a later box; the default answer stays until
    // setDefaultAnswer() changes it.
    Hook().next.clear();
}

} // namespace vemto
