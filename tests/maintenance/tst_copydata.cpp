#include "CopyData.h"

#include <QTest>

// A restore script's table data, cut into pieces at every pair of places,
// must reach the server whole, and stop exactly at its closing line.
class tst_CopyData : public QObject
{
    Q_OBJECT

private slots:
    void dataEndsAtItsClosingLineWhereverThePiecesBreak_data();
    void dataEndsAtItsClosingLineWhereverThePiecesBreak();
};

void tst_CopyData::dataEndsAtItsClosingLineWhereverThePiecesBreak_data()
{
    QTest::addColumn<QByteArray>("data");
    // Lines that start with a backslash, end with "\." inside a value or
    // hold "\." followed by more are data, not the end.
    QTest::newRow("values") << QByteArray(
        "1\t\\N\tab\\\\.\n\\N\t\\x4142\n\\\\.\tx\n\\.x\n2\t\\.\n");
    QTest::newRow("attachment") << (QByteArray("7\t\\\\x") + QByteArray(300, 'a') + "\n");
    QTest::newRow("empty table") << QByteArray();
}

void tst_CopyData::dataEndsAtItsClosingLineWhereverThePiecesBreak()
{
    QFETCH(QByteArray, data);
    const QByteArray after("\n-- next statement\n");
    const QByteArray script = data + "\\.\n" + after;
    const qsizetype n = script.size();
    for (qsizetype a = 0; a <= n; ++a) {
        for (qsizetype b = a; b <= n; b += (b < 24 || n - b < 24) ? 1 : 37) {
            // The caller's way: send what may go, keep the rest for the next piece.
            QByteArray sent, rest;
            bool atLineStart = true;
            qsizetype resumed = -1;
            const qsizetype cuts[] = {0, a, b, n};
            for (int i = 0; i < 3 && resumed < 0; ++i) {
                rest += script.mid(cuts[i], cuts[i + 1] - cuts[i]);
                const RCopyDataSplit split = SplitCopyData(rest, atLineStart);
                sent += rest.first(split.send);
                if (split.send > 0)
                    atLineStart = rest.at(split.send - 1) == '\n';
                if (split.end >= 0) {
                    QCOMPARE(split.end, split.send);
                    resumed = cuts[i + 1] - (rest.size() - split.end - 3);
                } else {
                    // Nothing held back but what could begin the closing line.
                    QVERIFY(rest.size() - split.send <= 2);
                }
                rest.remove(0, split.send);
            }
            QVERIFY2(resumed >= 0, qPrintable(QStringLiteral("cut at %1 and %2").arg(a).arg(b)));
            QCOMPARE(sent, data);
            QCOMPARE(script.mid(resumed), after);
        }
    }
}

QTEST_APPLESS_MAIN(tst_CopyData)
#include "tst_copydata.moc"
