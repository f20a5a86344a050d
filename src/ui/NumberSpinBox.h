#pragma once

#include <QSpinBox>

namespace vemto {

// A spin box for a typed whole number: the full-width digits of a Chinese input method are
// digits, and a number outside the range is never cut to fit (700 is no 70): the box keeps its
// value and says what was typed through outOfRangeTyped.
class NumberSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit NumberSpinBox(QWidget* parent = nullptr);

Q_SIGNALS:
    // A number outside the range was typed and the typing ended; the value is as it was.
    void outOfRangeTyped(qlonglong typed);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    void fixup(QString& input) const override;

private:
    // The digits of input without prefix, suffix and spaces; empty when there are none, and
    // nothing but digits or a null string for anything else.
    QString digitsOf(const QString& input) const;
};

// text with full-width digits and the ideographic space as ASCII ones.
QString WithAsciiDigits(const QString& text);

} // namespace vemto
