#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <optional>

namespace vemto {

// Every message box of the program goes through here. Tests answer the boxes without a human:
// setNextAnswer() answers the next box, setDefaultAnswer() every box after the scripted ones;
// an answered box is recorded but never shown.
class MessageBoxService {
public:
    enum class Answer { Ok, Cancel, Other };
    struct Record {
        QString text;
        QString caption;
        bool question = false;
        bool cancelByDefault = false; // a question whose Enter means 取消
    };

    // The caption of a box that has none of its own.
    static QString programCaption();

    // A modal box with OK (GUI thread).
    static void showMessage(QWidget* parent, const QString& text, const QString& caption = {},
                            QMessageBox::Icon icon = QMessageBox::Information);
    // A modal question with OK and Cancel (GUI thread); true for OK.
    static bool askOkCancel(QWidget* parent, const QString& text, const QString& caption,
                            QMessageBox::Icon icon = QMessageBox::Question);
    // A question before something stored is deleted (GUI thread): 取消 is the default button, so
    // Enter keeps everything; true for 确定.
    static bool askBeforeDeleting(QWidget* parent, const QString& text);
    // A question with two ways on and 取消 (GUI thread): Ok for okText (the default button),
    // Other for otherText, Cancel for 取消 or Escape.
    static Answer askTwoWays(QWidget* parent, const QString& text, const QString& okText,
                             const QString& otherText);
    // Shows a box without waiting for it (GUI thread) and calls done(ok) once when it closes.
    // Returns the box, or null when the test hook answered at once.
    static QMessageBox* open(QWidget* parent, const QString& text, const QString& caption, bool question,
                             std::function<void(bool)> done);

    // Boxes that the GUI thread is waiting for right now (showMessage, askOkCancel).
    static int modalBoxesOpen();

    // Test hook.
    static void setNextAnswer(Answer answer);
    static void setDefaultAnswer(std::optional<Answer> answer);
    static QList<Record> shown();
    static QStringList shownTexts();
    static void clearShown();

private:
    static std::optional<Answer> scriptedAnswer(const QString& text, const QString& caption, bool question,
                                                bool cancelByDefault = false);
    static QMessageBox* makeBox(QWidget* parent, const QString& text, const QString& caption, bool question,
                                QMessageBox::Icon icon);
};

} // namespace vemto
