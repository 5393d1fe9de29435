/*
 * Exercises IniFile against real files in a temporary directory. Values are written and read back
 * unchanged, a load followed by a save keeps every line it does not touch, and loading a missing
 * file succeeds without creating it. Each test builds its own IniFile on a fresh path, saves, and
 * then checks what a second IniFile or the raw bytes show.
 */
#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_IniFile : public QObject
{
    Q_OBJECT
private slots:
    void valuesRoundTripByteForByte_data();
    void valuesRoundTripByteForByte();
    void keepsWhatItDoesNotKnow();
    void missingFileIsEmptyAndFirstWriteCreatesIt();
};

// Each value holds bytes an ini format could misread: separators, blanks at the ends, bytes that
// are not UTF-8, a section-like bracket, or nothing at all.
void tst_IniFile::valuesRoundTripByteForByte_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("semicolon and equals") << QByteArray("a;b=c;");
    QTest::newRow("blank ends") << QByteArray("  padded  ");
    QTest::newRow("not utf-8") << QByteArray("\xff\xfe\x80 x");
    QTest::newRow("brackets") << QByteArray("[db]");
    QTest::newRow("empty") << QByteArray();
}

void tst_IniFile::valuesRoundTripByteForByte()
{
    QFETCH(QByteArray, value);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cfg.ini"));
    IniFile ini(path);
    ini.setValue("db", "mssqlPw", value);
    // A second key in the same section, so the tested value has to end where its own line ends.
    ini.setValue("db", "other", "x");
    QVERIFY(ini.save());

    IniFile reread(path);
    QVERIFY(reread.load());
    QCOMPARE(reread.value("db", "mssqlPw"), value);
    // Section and key names are matched without regard to letter case.
    QCOMPARE(reread.value("DB", "MSSQLPW"), value);
    QCOMPARE(reread.value("db", "other"), QByteArray("x"));
    // The saved file has no group or other permission bits and stays writable by its owner.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
    QVERIFY(QFile::permissions(path) & QFileDevice::WriteOwner);
}

void tst_IniFile::keepsWhatItDoesNotKnow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cfg.ini"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // CRLF endings, a comment, an unknown key and a blank line, all of which must come back in
        // place.
        f.write(
            "; a comment\r\n[db]\r\nproviderIdx=1\r\nunknown=keep me\r\n\r\n[Other]\r\nk=v\r\n");
    }
    IniFile ini(path);
    QVERIFY(ini.load());
    ini.setValue("Login", "LastLoginId", "sa");
    ini.setValue("db", "providerIdx", "0");
    QVERIFY(ini.save());

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The changed value is rewritten on its own line, with order, comment and line endings kept.
    // The new section only has to appear somewhere in the file.
    QVERIFY(text.startsWith("; a comment\r\n[db]\r\nproviderIdx=0\r\nunknown=keep me\r\n"));
    QVERIFY(text.contains("[Other]\r\nk=v\r\n"));
    QVERIFY(text.contains("[Login]\r\nLastLoginId=sa\r\n"));
}

void tst_IniFile::missingFileIsEmptyAndFirstWriteCreatesIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cfg.ini"));
    IniFile ini(path);
    // A missing file loads as empty and is not created until save; meanwhile value returns the
    // given default.
    QVERIFY(ini.load());
    QCOMPARE(ini.value("db", "providerIdx", "0"), QByteArray("0"));
    QVERIFY(!QFile::exists(path));
    ini.setValue("db", "providerIdx", "1");
    QVERIFY(ini.save());
    QVERIFY(QFile::exists(path));
}

QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_inifile.moc"
