// Every text of the window fits its room, with the notice line showing, at the default size and
// scaled (run again with VEMTO_TEXT_SCALE=1.5 as QT_SCALE_FACTOR, as a scaled display has it).
#include "WindowFixture.h"
#include "ui/CTabSheet.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

namespace vemto {
namespace {

using namespace test;

const std::vector<FakeAccount> kMarketplace{{"seller01", "pass01", {}, {}}};

// Why text of widget does not fit; empty when it does.
QString CutOff(const QWidget& widget) {
    const QString name = widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className())
                                                       : widget.objectName();
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        const QRect room = label->contentsRect();
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText) {
            return {};
        }
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(room.width());
            return needed <= room.height() ? QString()
                                           : QStringLiteral("%1 「%2」 needs %3 px high, has %4")
                                                 .arg(name, label->text())
                                                 .arg(needed)
                                                 .arg(room.height());
        }
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        int widest = 0;
        for (const QString& line : lines) {
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        }
        const int high = static_cast<int>(lines.size()) * label->fontMetrics().height();
        return widest <= room.width() && high <= room.height() + 1
                   ? QString()
                   : QStringLiteral("%1 「%2」 needs %3×%4 px, has %5×%6")
                         .arg(name, label->text())
                         .arg(widest)
                         .arg(high)
                         .arg(room.width())
                         .arg(room.height());
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        const QSize needed = button->minimumSizeHint();
        return button->text().isEmpty() ||
                       (button->width() >= needed.width() && button->height() >= needed.height())
                   ? QString()
                   : QStringLiteral("%1 「%2」 needs %3 px wide, has %4")
                         .arg(name, button->text())
                         .arg(needed.width())
                         .arg(button->width());
    }
    return {};
}

class TextFitTest : public test::WindowTestCase {
    Q_OBJECT
public:
    static void initMain() {
        WindowTestCase::initMain();
        // Under Wine no QT_ variable reaches the program: the scale comes under a name of its own.
        if (const QByteArray scale = qgetenv("VEMTO_TEXT_SCALE"); !scale.isEmpty()) {
            qputenv("QT_SCALE_FACTOR", scale);
        }
    }

private Q_SLOTS:
    void everyTextOfEveryPageFits();
};

void TextFitTest::everyTextOfEveryPageFits() {
    WindowFixture f(kMarketplace);
    // A title as long as sellers write them, and a repost that fails: the longest lines at the
    // bottom, the notice of the failure and the day's status naming it.
    f.db().addOffer("1001", "不锈钢保温杯双层真空500ml大容量带滤网商务礼品定制印字男女学生水杯", "杯子",
                    "seller01", "10:00:05");
    f.db().addOffer("1002", "紫砂茶壶", "茶壶", "seller01", "12:00:00");
    f.storeAccount("seller01", "pass01");
    f.marketplace().setFault(R"({"path":"/offer/deal_my_offer.htm","status":500})");
    QVERIFY(f.startWindow());
    const auto& notice = Child<QLabel>(f.window(), "networkStatusLabel");
    QVERIFY(f.advanceClockUntil([&] { return notice.text().contains(QStringLiteral("已重试6次")); },
                                LocalTime(2024, 3, 15, 10, 1, 0)));
    QTRY_VERIFY(Child<QLabel>(f.window(), "dayStatusLabel").text().contains(QStringLiteral("最近失败")));
    QStringList cut;
    for (int page = 0; page < f.tabSheet().count(); ++page) {
        f.tabSheet().setCurrentIndex(page);
        QTest::qWait(20);
        for (const QWidget* widget : f.window().findChildren<QWidget*>()) {
            if (widget->isVisible()) {
                if (const QString problem = CutOff(*widget); !problem.isEmpty() && !cut.contains(problem)) {
                    cut.append(problem);
                }
            }
        }
    }
    QVERIFY2(cut.isEmpty(),
             qPrintable(QStringLiteral("scale %1: ").arg(qEnvironmentVariable("QT_SCALE_FACTOR")) +
                        cut.join(QStringLiteral("; "))));
}

} // namespace
} // namespace vemto

QTEST_MAIN(vemto::TextFitTest)
#include "TextFitTest.moc"
