/*
 * Tests the employee picture page and the image dialog against a real database engine, once per
 * engine row. Each test gets a new engine, a scripted prompter that answers messages and input
 * boxes, and a scripted file chooser, all built in init. Pictures enter the database either
 * directly through insertImage or through the page's buttons. Results are then checked in three
 * places: in empimages with scalar and storedBytes, in the page's tiles found by tileOf, and in
 * the dialog driven through SetModalRunner, whose callback replaces the modal run and returns the
 * dialog result.
 */
#include "EmpImages.h"
#include "EmployeeSet.h"
#include "EmployeeWhere.h"
#include "Error.h"
#include "ImageDlg.h"
#include "Operator.h"
#include "TestSupport.h"
#include "qmImageBox.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QtTest>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Paints a solid-coloured image of the given size, 40x30 by default, into memory in the named
// format. The save result is not checked, so data rows assert the bytes are non-empty before use.
QByteArray encoded(const char *format, const QSize &size = QSize(40, 30))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Qt reads GIF but does not write it: the smallest GIF there is.
QByteArray gif()
{
    // These bytes are passed through unchanged as the picture data for the gif row.
    return QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000"
                               "010001000002024401003b");
}

// Returns the first column of the first row, or an invalid QVariant when the query yields no rows.
QVariant scalar(const QString &sql, const TDBParameters &params = {})
{
    TDataSet set;
    TheDatabase->Fill(set, sql, params);
    return set.IsEmpty() ? QVariant() : set.Fields(0)->Value();
}

// Returns an empty array when no row has that Id, so a comparison against real bytes then fails.
QByteArray storedBytes(int id)
{
    TDataSet set;
    TheDatabase->Fill(
        set, S("select Photo from empimages where Id=:Id"), {MakeParameter(S("Id"), id)});
    return set.IsEmpty() ? QByteArray() : set.Fields(0)->AsBytes();
}

int imageCount()
{
    return scalar(S("select count(*) from empimages")).toInt();
}

void insertImage(
    int id, int empId, const QString &subject, const QString &ext, const QByteArray &bytes)
{
    // The text columns go in the plain parameter list, while the Photo bytes are bound separately
    // as a TxDBParameter.
    TheDatabase->Execute(S("insert into empimages(Id, EmpId, Subject, Ext, Photo) values (:Id, "
                           ":EmpId, :Subject, :Ext, :Photo)"),
        {MakeParameter(S("Id"), id), MakeParameter(S("EmpId"), empId),
            MakeParameter(S("Subject"), subject), MakeParameter(S("Ext"), ext)},
        {TxDBParameter{S("Photo"), bytes}});
}

// Finds a tile by comparing its Tag, read as an int, with the row Id. Returns nullptr when no tile
// matches.
TqmPhoto *tileOf(TEmpImagesFra &page, int id)
{
    for (TqmPhoto *tile : page.ImageBox1->Photos())
        if (tile->Tag().toInt() == id)
            return tile;
    return nullptr;
}

// As the user does it: a press on the tile.
void select(TEmpImagesFra &page, int id)
{
    // Both press and release land at (20, 20) inside the tile, so selection happens through the
    // tile's own mouse handling rather than a direct call.
    QTest::mousePress(tileOf(page, id), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(tileOf(page, id), Qt::LeftButton, {}, QPoint(20, 20));
}

} // namespace

// Pictures attached to an employee and the image dialog: bytes are stored
// and written out exactly as loaded, a broken picture harms nobody else,
// titles and files are checked before anything is stored.
class tst_Attachments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init();
    void cleanup();

    void addedPicturesComeBackByteForByte_data();
    void addedPicturesComeBackByteForByte();
    void brokenAttachmentBesideGoodOnes();
    void renameChangesOnlyTheTitleAndDeleteAsks();
    void titlesAreCheckedBeforeStoring_data();
    void titlesAreCheckedBeforeStoring();
    void filesThatAreNoPictureOrTooBigAreRefused_data();
    void filesThatAreNoPictureOrTooBigAreRefused();
    void replacingThroughTheDialogStoresTheNewFile();
    void dialogGrowsToThePictureButStaysOnTheScreen();
    void okWithoutAHandlerClosesEvenWhenCleared();

private:
    // Creates the page, loads the employee's pictures from the database into it and shows it. Any
    // page from an earlier call is replaced.
    TEmpImagesFra *openPage();
    QString writeFile(const QString &name, const QByteArray &bytes);

    // Destroyed last in cleanup, after every widget and scripted helper that may still use the
    // engine.
    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<ScriptedFileChooser> m_chooser;
    // Owned by the fixture so that modal callbacks and later checks can reach it. cleanup resets
    // it first, so its widgets go before the prompter and chooser.
    std::unique_ptr<TEmpImagesFra> m_page;
    // Replaced in each init; the previous temporary directory is removed when the old
    // QTemporaryDir is destroyed.
    std::unique_ptr<QTemporaryDir> m_files;
    // Filled in init from the Id that SaveInTransaction assigns to the saved employee.
    int m_empId = 0;
};

void tst_Attachments::init()
{
    // Each test starts from an empty engine with operator "sa" logged in and exactly one employee,
    // so every picture row belongs to m_empId.
    QM_INIT_ENGINE(m_fixture);
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_chooser = std::make_unique<ScriptedFileChooser>();
    m_files = std::make_unique<QTemporaryDir>();
    TheOperator->Clear();
    TheOperator->LoginId = S("sa");
    REmployee e;
    e.Name = S("许静");
    e.Code = S("P-1");
    QVERIFY(TEmployeeSet::SaveInTransaction(e));
    m_empId = e.Id;
}

void tst_Attachments::cleanup()
{
    SetModalRunner(nullptr);
    m_page.reset();
    m_chooser.reset();
    m_prompter.reset();
    m_fixture.reset();
}

TEmpImagesFra *tst_Attachments::openPage()
{
    m_page = std::make_unique<TEmpImagesFra>();
    m_page->SetImages(m_empId, TEmpimgSet::ReadImages(m_empId));
    m_page->show();
    return m_page.get();
}

QString tst_Attachments::writeFile(const QString &name, const QByteArray &bytes)
{
    // The open result is not checked. The QFile is destroyed on return, which closes it and writes
    // the bytes before the path is handed to the chooser.
    const QString path = m_files->filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

void tst_Attachments::addedPicturesComeBackByteForByte_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("ext");
    QTest::newRow("jpeg") << S("体检报告.jpg") << encoded("JPG") << S(".jpg");
    QTest::newRow("png") << S("scan.png") << encoded("PNG") << S(".png");
    // An upper-case file extension is stored lower-cased.
    QTest::newRow("upper-case extension") << S("SCAN0001.JPG") << encoded("JPG") << S(".jpg");
    // The stored extension follows the content, not the file name: PNG bytes in a .jpg file are
    // stored as ".png".
    QTest::newRow("named for another format") << S("photo.jpg") << encoded("PNG") << S(".png");
    QTest::newRow("bmp") << S("a.bmp") << encoded("BMP") << S(".bmp");
    QTest::newRow("gif") << S("a.gif") << gif() << S(".gif");
    QTest::newRow("icon") << S("a.ico") << encoded("ICO", QSize(16, 16)) << S(".ico");
}

void tst_Attachments::addedPicturesComeBackByteForByte()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, ext);
    QVERIFY(!bytes.isEmpty());
    TEmpImagesFra &page = *openPage();
    // The chooser supplies the file and the prompter the title. Only one prompt may appear, the
    // title input, and QVERIFY2 prints every text shown if that fails.
    m_chooser->answer(writeFile(file, bytes));
    m_prompter->answerInput(S("证件"));
    page.btnAdd1->click();
    QVERIFY2(m_prompter->shown().size() == 1, qPrintable(m_prompter->texts().join(S(" | "))));
    // The file filter must also list the upper-case pattern, so upper-case files are offered.
    QVERIFY(m_chooser->asked().first().filter.contains(S("*.JPG")));

    QCOMPARE(page.Images().size(), 1);
    const REmpimg added = page.Images().first();
    QCOMPARE(added.Subject, S("证件"));
    QCOMPARE(added.Ext, ext);
    QCOMPARE(scalar(S("select Ext from empimages where Id=:Id"), {MakeParameter(S("Id"), added.Id)})
                 .toString(),
        ext);
    QCOMPARE(storedBytes(added.Id), bytes);
    QCOMPARE(page.ImageBox1->Count(), 1);
    QVERIFY(page.ImageBox1->Photos().first()->PictureDecoded());

    // Opened and written out, the bytes are the file's, under the
    // extension of what they are; OK with nothing changed stores nothing.
    const QString out = m_files->filePath(S("copy"));
    m_chooser->answer(out);
    QByteArray shown;
    // Inside the dialog: record the bytes it holds, save them through the chooser's path, then
    // press OK without changing anything.
    SetModalRunner([&](QDialog &dialog) {
        auto &images = dynamic_cast<TImageDlgFrm &>(dialog);
        shown = images.Picture().Data();
        images.btnSave1->trigger();
        images.btnOk1->trigger();
        return images.result();
    });
    m_prompter->clear();
    page.OpenAction1->trigger();
    QCOMPARE(shown, bytes);
    // Saving appends the extension of the stored picture to the chosen path, so "copy" becomes,
    // for example, "copy.png" for the png row.
    QFile copy(out + ext);
    QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(copy.fileName()));
    QCOMPARE(copy.readAll(), bytes);
    // OK with nothing changed shows no message and leaves the stored bytes as they were.
    QVERIFY(m_prompter->shown().isEmpty());
    QCOMPARE(storedBytes(added.Id), bytes);
}

void tst_Attachments::brokenAttachmentBesideGoodOnes()
{
    insertImage(1, m_empId, S("照片"), S(".jpg"), encoded("JPG"));
    // Bytes that do not decode as a picture, stored between two good ones under a .jpg extension.
    insertImage(2, m_empId, S("坏的"), S(".jpg"), QByteArray("\xFF\xD8\xFF but nothing else"));
    insertImage(3, m_empId, S("扫描"), S(".png"), encoded("PNG"));

    // The employee opens with all three.
    TEmployeeSet set;
    TEmployeeWhere where;
    BuildEmployeeQuery(set, where);
    const REmployees employee = set.ReadEmployees();
    QCOMPARE(employee.Images.size(), 3);

    m_page = std::make_unique<TEmpImagesFra>();
    m_page->ShowEmployee(employee);
    m_page->show();
    TEmpImagesFra &page = *m_page;
    QCOMPARE(page.ImageBox1->Count(), 3);
    QVERIFY(tileOf(page, 1)->PictureDecoded());
    QVERIFY(!tileOf(page, 2)->PictureDecoded());
    // The broken tile is not decoded and carries the unknown-format message as its tooltip. Its
    // neighbours still decode, and no message box appears while the page loads.
    QCOMPARE(tileOf(page, 2)->toolTip(), S("未知的图片格式!"));
    QVERIFY(tileOf(page, 3)->PictureDecoded());
    QVERIFY(m_prompter->shown().isEmpty());

    // Opened, it shows the placeholder; its bytes are still there to write out.
    select(page, 2);
    QString placeholder;
    QByteArray held;
    // The dialog opened on the broken picture shows the placeholder tooltip, yet still holds the
    // stored bytes unchanged.
    SetModalRunner([&](QDialog &dialog) {
        auto &images = dynamic_cast<TImageDlgFrm &>(dialog);
        placeholder = images.Image1->toolTip();
        held = images.Picture().Data();
        return int(QDialog::Rejected);
    });
    page.btnOpen1->click();
    QCOMPARE(placeholder, S("未知的图片格式!"));
    QCOMPARE(held, QByteArray("\xFF\xD8\xFF but nothing else"));
}

void tst_Attachments::renameChangesOnlyTheTitleAndDeleteAsks()
{
    const QByteArray bytes = encoded("JPG", QSize(64, 48));
    insertImage(5, m_empId, S("旧名"), S(".jpg"), bytes);
    TEmpImagesFra &page = *openPage();
    // Rename is disabled until a tile is selected.
    QVERIFY(!page.btnRename1->isEnabled());
    select(page, 5);
    QVERIFY(page.btnRename1->isEnabled() && page.btnOpen1->isEnabled());

    // Surrounding spaces are trimmed before storing. Only Subject changes; Ext and the bytes stay,
    // and the tile caption follows the new title.
    m_prompter->answerInput(S("  学位证书 "));
    page.btnRename1->click();
    QCOMPARE(scalar(S("select Subject from empimages where Id=5")).toString(), S("学位证书"));
    QCOMPARE(scalar(S("select Ext from empimages where Id=5")).toString(), S(".jpg"));
    QCOMPARE(storedBytes(5), bytes);
    QCOMPARE(tileOf(page, 5)->Caption(), S("学位证书"));

    m_prompter->clear();
    // Cancel leaves the row in place. The second click, answered with Ok, deletes it, and with
    // nothing selected afterwards the delete button is disabled again.
    m_prompter->answer(MessageButton::Cancel);
    page.btnDelete1->click();
    QCOMPARE(m_prompter->lastText(), S("\r您确定要删除 学位证书 吗?\t"));
    QCOMPARE(imageCount(), 1);
    m_prompter->answer(MessageButton::Ok);
    page.btnDelete1->click();
    QCOMPARE(imageCount(), 0);
    QCOMPARE(page.ImageBox1->Count(), 0);
    QVERIFY(!page.btnDelete1->isEnabled());
}

void tst_Attachments::titlesAreCheckedBeforeStoring_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("refusal");
    // A title of spaces only counts as empty.
    QTest::newRow("empty") << S("   ") << S("\r\n图片名称不能为空.\t");
    // One character repeated 31 times, one more than the 30 the column takes. The refusal states
    // both the limit and the current length.
    QTest::newRow("one too long") << QString(31,
        QChar(
            0x8BC1)) << S("\r\n“图片名称”最多只能填写 30 个字(现在是 31 个字), 请删减后再保存.\t");
    // Exactly 30 characters are accepted and stored unchanged, shown by the empty refusal.
    QTest::newRow("as long as the column") << QString(30, QChar(0x8BC1)) << QString();
}

void tst_Attachments::titlesAreCheckedBeforeStoring()
{
    QFETCH(QString, title);
    QFETCH(QString, refusal);
    TEmpImagesFra &page = *openPage();
    m_chooser->answer(writeFile(S("a.png"), encoded("PNG")));
    // A refused title is asked again; no second answer cancels.
    m_prompter->answerInput(title);
    page.btnAdd1->click();
    // The title box itself takes no more than the column holds.
    QCOMPARE(m_prompter->inputLimits().first(), 30);
    // An accepted title ends the test here. For a refused one, the prompt sequence is input,
    // refusal and input again, and nothing is stored.
    if (refusal.isEmpty()) {
        QCOMPARE(imageCount(), 1);
        QCOMPARE(scalar(S("select Subject from empimages")).toString(), title);
        return;
    }
    QCOMPARE(m_prompter->texts(), (QStringList{S("请输入图片名称"), refusal, S("请输入图片名称")}));
    QCOMPARE(imageCount(), 0);
    // The set refuses it as well, whoever calls it.
    REmpimg image;
    image.EmpId = m_empId;
    image.Subject = title;
    image.Picture = TPicture::FromData(encoded("PNG"));
    // TEmpimgSet::InsertImage checks the title as well and throws QmError, so the limit does not
    // depend on the page.
    QVERIFY_THROWS_EXCEPTION(QmError, TEmpimgSet::InsertImage(image));
}

void tst_Attachments::filesThatAreNoPictureOrTooBigAreRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("not a picture")
        << S("简历.doc") << qint64(0)
        << S("\r\n文件 简历.doc 不是可以识别的图片.\r\n可以载入的图片格式有 "
             "JPEG, PNG, BMP, GIF 和 ICO.\t");
    // 21 * 1024 * 1024 = 22020096 bytes, which the refusal reports as 21.0 MB against the 20.0 MB
    // limit.
    QTest::newRow("over 20 MB") << S("big.jpg") << qint64(21 * 1024 * 1024)
                                << S("\r\n文件 big.jpg 有 21.0 MB, 图片不能超过 20.0 MB.\t");
}

void tst_Attachments::filesThatAreNoPictureOrTooBigAreRefused()
{
    QFETCH(QString, file);
    QFETCH(qint64, size);
    QFETCH(QString, refusal);
    // The same few bytes serve both rows. The "not a picture" row keeps them as they are (size 0
    // skips the resize); the other row is grown to its size.
    QString path = writeFile(file, QByteArray("\xFF\xD8\xFF") + QByteArray("Lebenslauf"));
    if (size > 0)
        QFile(path).resize(size);
    TEmpImagesFra &page = *openPage();
    m_chooser->answer(path);
    // The title answer is never used, because the file is refused first and the only text shown is
    // the refusal.
    m_prompter->answerInput(S("不会问到"));
    page.btnAdd1->click();
    QCOMPARE(m_prompter->texts(), QStringList{refusal});
    QCOMPARE(imageCount(), 0);

    // The image dialog refuses it the same way and keeps what it shows.
    m_prompter->clear();
    TImageDlgFrm dialog;
    const TPicture shown = TPicture::FromData(encoded("PNG"));
    dialog.ShowPicture(shown);
    m_chooser->answer(path);
    // LoadClick is called directly, and the dialog must keep the picture it showed before.
    dialog.LoadClick();
    QCOMPARE(m_prompter->texts(), QStringList{refusal});
    QCOMPARE(dialog.Picture().Data(), shown.Data());
}

void tst_Attachments::replacingThroughTheDialogStoresTheNewFile()
{
    insertImage(7, m_empId, S("扫描件"), S(".png"), encoded("PNG"));
    TEmpImagesFra &page = *openPage();
    select(page, 7);
    const QByteArray jpeg = encoded("JPG", QSize(50, 40));
    m_chooser->answer(writeFile(S("NEW.JPEG"), jpeg));
    QStringList steps;
    // Clear and then OK is refused: the result stays 0 and a message appears. After loading the
    // new file, Ext reads ".jpg" for a .JPEG name and OK accepts.
    SetModalRunner([&](QDialog &dialog) {
        auto &images = dynamic_cast<TImageDlgFrm &>(dialog);
        // Cleared, OK is refused and the dialog stays.
        images.btnClear1->trigger();
        images.btnOk1->trigger();
        steps << QString::number(images.result()) << m_prompter->lastText();
        images.btnLoad1->trigger();
        steps << images.Ext();
        images.btnOk1->trigger();
        steps << QString::number(images.result());
        return images.result();
    });
    page.btnOpen1->click();
    QCOMPARE(steps,
        (QStringList{S("0"), S("\r\n对不起, 必须选择一个图片文件.\t"), S(".jpg"),
            QString::number(QDialog::Accepted)}));
    // Acceptance replaces the stored bytes and Ext, keeps Subject, and updates both the tile and
    // the page's own list.
    QCOMPARE(storedBytes(7), jpeg);
    QCOMPARE(scalar(S("select Ext from empimages where Id=7")).toString(), S(".jpg"));
    QCOMPARE(scalar(S("select Subject from empimages where Id=7")).toString(), S("扫描件"));
    QCOMPARE(tileOf(page, 7)->Picture(), jpeg);
    QCOMPARE(page.Images().first().Ext, S(".jpg"));
}

void tst_Attachments::dialogGrowsToThePictureButStaysOnTheScreen()
{
    // The available geometry of the primary screen bounds every expected dialog size below.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    {
        TImageDlgFrm dialog;
        const QSize start = dialog.size();
        // The dialog starts narrower than 500 and 300 high, and a 100x100 picture leaves that size
        // alone.
        QVERIFY(start.width() < 500 && start.height() == 300);
        dialog.ShowPicture(TPicture::FromData(encoded("PNG", QSize(100, 100))));
        QCOMPARE(dialog.size(), start);
        dialog.ShowPicture(TPicture::FromData(encoded("PNG", QSize(500, 380))));
        // A 500x380 picture grows the dialog to 530x480, i.e. 30 wider and 100 taller than the
        // picture, clipped to the available screen area.
        QCOMPARE(dialog.size(), QSize(std::min(530, room.width()), std::min(480, room.height())));
    }
    // Far larger than the screen: the window fits on it, the picture is
    // scaled into the window and shown whole at its own size on request.
    TImageDlgFrm dialog;
    dialog.ShowPicture(TPicture::FromData(encoded("JPG", QSize(4000, 3000))));
    dialog.show();
    QVERIFY(dialog.frameGeometry().width() <= room.width());
    QVERIFY(dialog.frameGeometry().height() <= room.height());
    const QSize viewport = dialog.ScrollBox1->maximumViewportSize();
    QVERIFY(dialog.Image1->width() <= viewport.width());
    QVERIFY(dialog.Image1->height() <= viewport.height());
    // The scaled image keeps the 4:3 ratio within 4 pixels: for 800x600, 800*3 - 600*4 = 0.
    QVERIFY(qAbs(dialog.Image1->width() * 3 - dialog.Image1->height() * 4) <= 4);
    // Actual size shows the picture unscaled at 4000x3000, inside the scroll area.
    dialog.btnActualSize1->trigger();
    QCOMPARE(dialog.Image1->size(), QSize(4000, 3000));
}

void tst_Attachments::okWithoutAHandlerClosesEvenWhenCleared()
{
    // A dialog created on its own, not from the page, accepts OK even when cleared, and its
    // picture is then empty.
    TImageDlgFrm dialog;
    dialog.ShowPicture(TPicture::FromData(encoded("PNG")));
    dialog.btnClear1->trigger();
    dialog.btnOk1->trigger();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.Picture().IsEmpty());
}

QTEST_MAIN(tst_Attachments)
#include "tst_attachments.moc"
