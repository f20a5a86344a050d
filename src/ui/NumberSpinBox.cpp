#include "ui/NumberSpinBox.h"

namespace vemto {

namespace {

// Longer numbers are far out of every range here; they are not read.
constexpr int kLongestNumber = 9;

} // namespace

QString WithAsciiDigits(const QString& text) {
    QString ascii = text;
    for (QChar& c : ascii) {
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19) {
            c = QChar(u'0' + (c.unicode() - 0xFF10));
        } else if (c.unicode() == 0x3000) {
            c = QChar(u' ');
        }
    }
    return ascii;
}

NumberSpinBox::NumberSpinBox(QWidget* parent) : QSpinBox(parent) {}

QString NumberSpinBox::digitsOf(const QString& input) const {
    QString text = WithAsciiDigits(input);
    if (!prefix().isEmpty() && text.startsWith(prefix())) {
        text.remove(0, prefix().size());
    }
    if (!suffix().isEmpty() && text.endsWith(suffix())) {
        text.chop(suffix().size());
    }
    text = text.trimmed();
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return QString();
        }
    }
    return text.isNull() ? QStringLiteral("") : text;
}

QValidator::State NumberSpinBox::validate(QString& input, int& /*pos*/) const {
    input = WithAsciiDigits(input); // the same length: the cursor stays where it was
    const QString digits = digitsOf(input);
    if (digits.isNull()) {
        return QValidator::Invalid;
    }
    if (digits.isEmpty() || digits.size() > kLongestNumber) {
        return QValidator::Intermediate;
    }
    const int number = digits.toInt();
    // Out of range stays typed (Intermediate) so the end of the typing can say so.
    return number >= minimum() && number <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

int NumberSpinBox::valueFromText(const QString& text) const {
    return digitsOf(text).toInt();
}

void NumberSpinBox::fixup(QString& input) const {
    const QString digits = digitsOf(input);
    if (digits.isEmpty()) {
        return; // nothing typed, or not a number: the box shows its value again
    }
    bool read = false;
    const qlonglong typed = digits.left(kLongestNumber + 1).toLongLong(&read);
    if (read && (typed < minimum() || typed > maximum())) {
        // fixup is const; the signal tells of the typing, not of a change of the box.
        auto* self = const_cast<NumberSpinBox*>(this);
        QMetaObject::invokeMethod(
            self, [self, typed] { Q_EMIT self->outOfRangeTyped(typed); }, Qt::QueuedConnection);
    }
}

} // namespace vemto
