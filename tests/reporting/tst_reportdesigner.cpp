// The designer, driven the way a user drives it: keys and the mouse on the
// canvas, the field palette, the property panel and closing with changes.
#include "HelpBrowser.h"
#include "ReportData.h"
#include "ReportDesignCanvas.h"
#include "ReportDesigner.h"
#include "ReportFixtures.h"
#include "ReportFormatDialog.h"
#include "ReportPropertyPanel.h"
#include "ReportRenderer.h"
#include "ReportTemplate.h"
#include "TestSupport.h"
#include "a.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QtTest>

using namespace ReportFixtures;

namespace {

// Drives the report designer through its real widgets and checks the template it edits: keys and
// drags on the canvas, palette inserts and drops, property-panel edits, the clipboard, alignment,
// undo and closing. Each test builds a Fixture, which fills a ReportData with the employee rows
// and company variables, builds a three-band template and shows a ReportDesigner on both. The
// designer edits that Fixture's template in place, so tests read results straight from f.report.
// Selection goes through the canvas, where band -1 means the page and object -1 the band alone,
// and the property panel follows it. Prompts, dialogs and file or colour choices are replaced by
// hooks such as ScriptedPrompter, SetModalRunner and the panel's askers.
ReportBand band(BandType type, double height, const QString &dataSet = QString())
{
    ReportBand b;
    b.type = type;
    b.height = height;
    b.dataSet = dataSet;
    return b;
}

// Column header, master and page footer; the master holds one text at
// (10, 5) sized 20 x 6.
ReportTemplate listTemplate()
{
    ReportTemplate t;
    // Tests expect the page view's NameEdit1 to show this name, and typingTheNameKeepsTheCursor
    // types into it after its second character.
    t.name = QStringLiteral("设计测试");
    t.bands << band(BandType::ColumnHeader, 8) << band(BandType::Master, 20, QStringLiteral("d0"))
            << band(BandType::PageFooter, 8);
    ReportObject o;
    o.x = 10;
    o.y = 5;
    o.w = 20;
    o.h = 6;
    o.text = QStringLiteral("[d0.Code]");
    // Index 1 is the master band, given the order the bands were appended in just above.
    t.bands[1].objects << o;
    return t;
}

QTreeWidgetItem *paletteItem(QTreeWidget *tree, const QString &text)
{
    // MatchRecursive also searches child items, so field names nested under a data set node are
    // found.
    const QList<QTreeWidgetItem *> found
        = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    // Null when nothing matches, so a QVERIFY on the result fails cleanly instead of dereferencing
    // an empty list.
    return found.isEmpty() ? nullptr : found.first();
}

QRectF objectRect(const ReportObject &o)
{
    return QRectF(o.x, o.y, o.w, o.h);
}

// One edit in the property panel: a length typed into a box, or an entry
// chosen in a list, as the user makes them.
struct PanelEdit
{
    // The objectName that findChild looks up in the panel.
    const char *control;
    // A double for spin boxes, or the visible entry text for combo boxes.
    QVariant value;
};
using PanelEdits = QList<PanelEdit>;

void edit(ReportPropertyPanel *panel, const PanelEdit &e)
{
    QWidget *w = panel->findChild<QWidget *>(QLatin1String(e.control));
    // A failed QVERIFY2 records the failure and returns from this helper only; the calling test
    // goes on.
    QVERIFY2(w, e.control);
    if (auto *box = qobject_cast<QDoubleSpinBox *>(w)) {
        // setValue emits valueChanged, the same signal a typed value gives.
        box->setValue(e.value.toDouble());
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // Entries are matched by their shown text, so data rows name them as the user reads them.
        const int index = combo->findText(e.value.toString());
        QVERIFY2(index >= 0, qPrintable(e.value.toString()));
        combo->setCurrentIndex(index);
        // setCurrentIndex alone never emits activated, which Qt sends only for a user's choice;
        // emitting it by hand lets a panel listening for user picks react.
        emit combo->activated(index);
    }
}

// The page controls show the template's page.
bool panelShows(const ReportPropertyPanel *panel, const ReportPageSetup &page)
{
    // Compares every page control with the template's page, so a refused edit that leaves a
    // control showing the rejected value fails the test.
    return panel->PaperBox1->currentData().toString() == page.size
        && panel->PaperWidth1->value() == page.paperWidth()
        && panel->PaperHeight1->value() == page.paperHeight()
        && panel->OrientationBox1->currentIndex() == (page.landscape ? 1 : 0)
        && panel->MarginLeft1->value() == page.left && panel->MarginTop1->value() == page.top
        && panel->MarginRight1->value() == page.right
        && panel->MarginBottom1->value() == page.bottom;
}

ReportTemplate readBack(const ReportTemplate &t)
{
    ReportTemplate copy;
    QString error;
    // On a parse failure the error is only logged and the partly read copy is returned, so the
    // caller's equality check reports the mismatch.
    if (!copy.fromJson(t.toJson(), &error))
        qWarning("%s", qPrintable(error));
    return copy;
}

// Two more texts in the master band beside the fixture's one at (10, 5)
// sized 20 x 6, so that three objects can be lined up.
void addTwoObjects(ReportTemplate &t)
{
    // Copying the fixture's object keeps its font, frame and other settings; only place, size and
    // text differ.
    ReportObject narrow = t.bands[1].objects[0];
    // Narrow sits at (40, 2) sized 15 x 4 and wide at (70, 9) sized 30 x 8; the alignment rows
    // below are worked from these numbers.
    narrow.x = 40;
    narrow.y = 2;
    narrow.w = 15;
    narrow.h = 4;
    narrow.text = QStringLiteral("[d0.Name]");
    ReportObject wide = narrow;
    wide.x = 70;
    wide.y = 9;
    wide.w = 30;
    wide.h = 8;
    wide.text = QStringLiteral("[d0.Sex]");
    t.bands[1].objects << narrow << wide;
}

struct Fixture
{
    // Members are built in declaration order and destroyed in reverse, so the designer goes first,
    // before the template, data and rows it was given.
    std::unique_ptr<TDataSet> set = employees(2);
    ReportData data;
    ReportTemplate report = listTemplate();
    std::unique_ptr<ReportDesigner> designer;

    // A shape runs before the designer exists, so its changes are part of the starting template
    // and are not undo steps.
    explicit Fixture(const std::function<void(ReportTemplate &)> &shape = nullptr)
    {
        if (shape)
            shape(report);
        // Registered as d0 to match the master band's data set and the [d0.Code] text.
        data.addDataSet(QStringLiteral("d0"), set.get());
        addCompanyVariables(data);
        // Tests later change f.report directly and read the designer's edits from it, so the
        // designer works on this object and not on a copy.
        designer = std::make_unique<ReportDesigner>(report, data);
        // Shown so that key and mouse events reach the widgets and isVisible reflects closing.
        designer->show();
    }
    ReportDesignCanvas *canvas() const { return designer->Canvas(); }
    // A reference into the objects vector; it stays valid only until that vector is changed, so
    // tests call this again after each edit.
    ReportObject &object() { return report.bands[1].objects[0]; }
};

} // namespace

// QFETCH and QTest::addColumn need these types registered with the meta-type system.
Q_DECLARE_METATYPE(MessageButton)
Q_DECLARE_METATYPE(PanelEdits)

class tst_ReportDesigner : public QObject
{
    Q_OBJECT

private slots:
    // The application font is set to the template's default family so that widget metrics match
    // what the template expects.
    void initTestCase() { QApplication::setFont(QFont(ReportTemplate::DefaultFontFamily)); }

    void newReportIsNotOfferedHere()
    {
        Fixture f;
        // New is disabled in this designer; load and the saves stay available.
        QVERIFY(!f.designer->NewAction1->isEnabled());
        QVERIFY(f.designer->LoadAction1->isEnabled());
        QVERIFY(f.designer->SaveAction1->isEnabled());
        QVERIFY(f.designer->SaveAsAction1->isEnabled());
        // A freshly opened template starts unmodified.
        QVERIFY(!f.designer->Modified());
    }

    void f1OpensTheDesignerPage()
    {
        Fixture f;
        QString asked;
        // The observer records the topic F1 asks for; SetHelpObserver returns the previous
        // observer so it can be put back right after.
        const HelpObserver previous = SetHelpObserver([&](const QString &topic) { asked = topic; });
        QTest::keyClick(f.designer.get(), Qt::Key_F1);
        SetHelpObserver(previous);
        // Releases the help browser the key press may have created, so later tests do not inherit
        // it.
        THelpBrowser::Release();
        QCOMPARE(asked, QStringLiteral("ReportDesigner"));
        // The topic must also map to a page file named after it.
        QVERIFY2(THelpBrowser::PagePath(asked).endsWith(QStringLiteral("/ReportDesigner.html")),
            qPrintable(THelpBrowser::PagePath(asked)));
    }

    void keysMoveAndResize_data()
    {
        // Key and modifiers are stored as int and cast back in the test.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("times");
        QTest::addColumn<QRectF>("expected");
        const int none = Qt::NoModifier;
        // A plain arrow moves by one unit: x 10 becomes 11.
        QTest::newRow("right") << int(Qt::Key_Right) << none << 1 << QRectF(11, 5, 20, 6);
        QTest::newRow("left") << int(Qt::Key_Left) << none << 1 << QRectF(9, 5, 20, 6);
        QTest::newRow("down") << int(Qt::Key_Down) << none << 2 << QRectF(10, 7, 20, 6);
        QTest::newRow("up") << int(Qt::Key_Up) << none << 1 << QRectF(10, 4, 20, 6);
        // Ctrl gives a step of 0.1: three presses take x from 10 to 10.3.
        QTest::newRow("fine step with ctrl")
            << int(Qt::Key_Right) << int(Qt::ControlModifier) << 3 << QRectF(10.3, 5, 20, 6);
        // Shift resizes instead of moving: Right widens 20 to 21 and keeps the place.
        QTest::newRow("shift right widens")
            << int(Qt::Key_Right) << int(Qt::ShiftModifier) << 1 << QRectF(10, 5, 21, 6);
        QTest::newRow("shift down heightens")
            << int(Qt::Key_Down) << int(Qt::ShiftModifier) << 1 << QRectF(10, 5, 20, 7);
        // Five Shift+Left presses narrow the width from 20 to 15.
        QTest::newRow("shift left narrows")
            << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 5 << QRectF(10, 5, 15, 6);
        // Fifteen presses from x 10 would reach -5; the object stops at 0.
        QTest::newRow("stops at the left margin")
            << int(Qt::Key_Left) << none << 15 << QRectF(0, 5, 20, 6);
        // Nine Up presses from y 5 would reach -4; it stops at the band's top, 0.
        QTest::newRow("stops at the top of the band")
            << int(Qt::Key_Up) << none << 9 << QRectF(10, 0, 20, 6);
        // Height 6 minus nine steps would be -3; it stays at 0.
        QTest::newRow("cannot shrink below nothing")
            << int(Qt::Key_Up) << int(Qt::ShiftModifier) << 9 << QRectF(10, 5, 20, 0);
    }

    void keysMoveAndResize()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, times);
        QFETCH(QRectF, expected);
        Fixture f;
        // Selects object 0 of band 1 so the keys act on it.
        f.canvas()->Select(1, 0);
        for (int i = 0; i < times; ++i)
            QTest::keyClick(f.canvas(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const QRectF r = objectRect(f.object());
        // Each coordinate is checked within 1e-9 because repeated 0.1 steps carry floating-point
        // error, so exact QRectF equality could fail.
        QVERIFY2(qAbs(r.x() - expected.x()) < 1e-9 && qAbs(r.y() - expected.y()) < 1e-9
                && qAbs(r.width() - expected.width()) < 1e-9
                && qAbs(r.height() - expected.height()) < 1e-9,
            qPrintable(QStringLiteral("%1,%2 %3x%4")
                           .arg(r.x())
                           .arg(r.y())
                           .arg(r.width())
                           .arg(r.height())));
        QVERIFY(f.designer->Modified());
        // The panel's left box shows x to one decimal: 10.3 is rounded as qRound(103) / 10.0.
        QCOMPARE(f.designer->Properties()->LeftEdit1->value(), qRound(expected.x() * 10) / 10.0);
    }

    void keysWithoutASelectionChangeNothing()
    {
        Fixture f;
        const ReportTemplate before = f.report;
        // Band 1 with no object: there is nothing for the keys to act on.
        f.canvas()->Select(1, -1);
        QTest::keyClick(f.canvas(), Qt::Key_Right);
        QTest::keyClick(f.canvas(), Qt::Key_Down, Qt::ShiftModifier);
        // Compares the whole template, so any change anywhere fails.
        QVERIFY(f.report == before);
        QVERIFY(!f.designer->Modified());
    }

    void mouseMovesResizesAndCarriesIntoAnotherBand()
    {
        Fixture f;
        ReportDesignCanvas *canvas = f.canvas();
        // Pixels per template unit; drag distances below are given in units and converted through
        // it.
        const double scale = canvas->Scale();
        const QPoint inside = canvas->ObjectRect(1, 0).center().toPoint();
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, inside);
        QCOMPARE(canvas->SelectedBand(), 1);
        QCOMPARE(canvas->SelectedObject(), 0);
        // A drag of 5 units to the right moves x from 10 to 15 and leaves y at 5.
        QTest::mouseMove(canvas, inside + QPoint(qRound(5 * scale), 0));
        QTest::mouseRelease(
            canvas, Qt::LeftButton, Qt::NoModifier, inside + QPoint(qRound(5 * scale), 0));
        QCOMPARE(f.object().x, 15.0);
        QCOMPARE(f.object().y, 5.0);

        const QRectF r = canvas->ObjectRect(1, 0);
        // The bottom-right corner of the object's rectangle is pressed as its resize handle.
        const QPoint handle(qRound(r.right()), qRound(r.bottom()));
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, handle);
        // Dragging the corner by 10 across and 2 down makes 20 x 6 into 30 x 8 while x stays 15.
        QTest::mouseMove(canvas, handle + QPoint(qRound(10 * scale), qRound(2 * scale)));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier,
            handle + QPoint(qRound(10 * scale), qRound(2 * scale)));
        QCOMPARE(f.object().w, 30.0);
        QCOMPARE(f.object().h, 8.0);
        QCOMPARE(f.object().x, 15.0);

        // Dragged up into the column header, the object moves there.
        const QPoint start = canvas->ObjectRect(1, 0).topLeft().toPoint() + QPoint(3, 3);
        // The object's top lies 5 units below band 1's top; subtracting band 0's top plus 1 unit
        // gives the lift that puts it 1 unit into the column header.
        const int up
            = canvas->BandTop(1) + qRound(5 * scale) - canvas->BandTop(0) - qRound(1 * scale);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(canvas, start - QPoint(0, up));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, start - QPoint(0, up));
        QCOMPARE(f.report.bands[1].objects.size(), 0);
        QCOMPARE(f.report.bands[0].objects.size(), 1);
        QCOMPARE(canvas->SelectedBand(), 0);
        QCOMPARE(f.report.bands[0].objects[0].text, QStringLiteral("[d0.Code]"));
        // Within half a unit of 1, allowing for the 3-pixel grab offset and pixel rounding.
        QVERIFY(qAbs(f.report.bands[0].objects[0].y - 1.0) <= 0.5);
    }

    void bandBottomDragsItsHeight()
    {
        Fixture f;
        ReportDesignCanvas *canvas = f.canvas();
        const double scale = canvas->Scale();
        // The master band is 20 units high, so this point lies on its bottom edge.
        const QPoint edge(canvas->width() / 2, canvas->BandTop(1) + qRound(20 * scale));
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, edge);
        QCOMPARE(canvas->SelectedBand(), 1);
        // Pressing on the edge selects the band itself, not an object.
        QCOMPARE(canvas->SelectedObject(), -1);
        QTest::mouseMove(canvas, edge + QPoint(0, qRound(10 * scale)));
        QTest::mouseRelease(
            canvas, Qt::LeftButton, Qt::NoModifier, edge + QPoint(0, qRound(10 * scale)));
        // Dragging the edge 10 units lower makes 20 into 30, and the panel shows the new height.
        QCOMPARE(f.report.bands[1].height, 30.0);
        QCOMPARE(f.designer->Properties()->BandHeight1->value(), 30.0);
    }

    void deleteAndTabWorkOnTheSelection()
    {
        Fixture f;
        // A copy at x 40 appended straight to the template, outside the undo history.
        ReportObject second = f.object();
        second.x = 40;
        f.report.bands[1].objects << second;
        f.canvas()->Select(1, 0);
        // Tab steps to the next object and wraps from the last back to the first.
        QTest::keyClick(f.canvas(), Qt::Key_Tab);
        QCOMPARE(f.canvas()->SelectedObject(), 1);
        QTest::keyClick(f.canvas(), Qt::Key_Tab);
        QCOMPARE(f.canvas()->SelectedObject(), 0);
        // Deleting object 0 leaves the one at x 40 at index 0, with only the band still selected.
        QTest::keyClick(f.canvas(), Qt::Key_Delete);
        QCOMPARE(f.report.bands[1].objects.size(), 1);
        QCOMPARE(f.report.bands[1].objects[0].x, 40.0);
        QCOMPARE(f.canvas()->SelectedObject(), -1);
        // With no object selected, Delete removes the master band, so the page footer moves to
        // index 1.
        QTest::keyClick(f.canvas(), Qt::Key_Delete);
        QCOMPARE(f.report.bands.size(), 2);
        QCOMPARE(f.report.bands[1].type, BandType::PageFooter);
    }

    void paletteOffersFieldsVariablesAndPageNumbers()
    {
        Fixture f;
        QTreeWidget *tree = f.designer->FieldTree1;
        QVERIFY(paletteItem(tree, QStringLiteral("d0")));
        QTreeWidgetItem *name = paletteItem(tree, QStringLiteral("Name"));
        QVERIFY(name);
        // Column 1 holds the field's caption, which the inserted caption text takes over.
        QCOMPARE(name->text(1), QStringLiteral("姓名"));
        QVERIFY(paletteItem(tree, QStringLiteral("u_Company")));
        QCOMPARE(paletteItem(tree, QStringLiteral("u_Company"))->text(1),
            QStringLiteral("澄岚测试有限公司"));
        // The page-number entry is offered as ready-made text.
        QVERIFY(paletteItem(tree, QStringLiteral("第[Page]页 共[TotalPages]页")));

        // A field put into the master band also gets its caption in the
        // column header, in the same column.
        f.canvas()->Select(1, -1);
        // The expected x of 30 is where the fixture's object, at x 10 and 20 wide, ends.
        f.designer->InsertPaletteItem(name);
        QCOMPARE(f.report.bands[1].objects.size(), 2);
        const ReportObject &field = f.report.bands[1].objects[1];
        QCOMPARE(field.text, QStringLiteral("[d0.Name]"));
        QCOMPARE(field.x, 30.0);
        QCOMPARE(f.report.bands[0].objects.size(), 1);
        const ReportObject &caption = f.report.bands[0].objects[0];
        QCOMPARE(caption.text, QStringLiteral("姓名"));
        // The caption lines up with the field: same x and width, in bold.
        QCOMPARE(caption.x, field.x);
        QCOMPARE(caption.w, field.w);
        QVERIFY(caption.font.bold);

        // A variable is text only; no caption anywhere.
        f.designer->InsertPaletteItem(paletteItem(tree, QStringLiteral("u_Company")));
        QCOMPARE(f.report.bands[1].objects.last().text, QStringLiteral("[u_Company]"));
        // The column header still holds only the field's caption.
        QCOMPARE(f.report.bands[0].objects.size(), 1);
        QVERIFY(f.designer->Modified());
    }

    void paletteDragDropsAText()
    {
        Fixture f;
        ReportDesignCanvas *canvas = f.canvas();
        // Sending an event does not pass ownership of the mime data, so the test deletes it once
        // both events are handled.
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("[d0.Sex]"));
        // The drop point is 20 units to the right of the existing object and 4 pixels below the
        // band's top.
        const QPoint at(canvas->ObjectRect(1, 0).right() + qRound(20 * canvas->Scale()),
            canvas->BandTop(1) + 4);
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &enter);
        // The drop is only delivered after an accepted drag enter, as in a real drag.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &drop);
        delete mime;
        QCOMPARE(f.report.bands[1].objects.size(), 2);
        QCOMPARE(f.report.bands[1].objects[1].text, QStringLiteral("[d0.Sex]"));
        // The dropped text becomes object 1 and is selected.
        QCOMPARE(canvas->SelectedObject(), 1);
    }

    void bandsKeepPrintOrder()
    {
        ReportTemplate report;
        ReportData data;
        ReportDesigner designer(report, data);
        // AddBand returns the index of the new band, which is placed in print order whatever order
        // the calls come in.
        designer.AddBand(int(BandType::PageFooter));
        designer.AddBand(int(BandType::Master));
        designer.AddBand(int(BandType::ReportTitle));
        // The returned index is used at once, before later AddBand calls can move this band to
        // another position.
        const int detail = designer.AddBand(int(BandType::Detail));
        report.bands[detail].dataSet = QStringLiteral("d3");
        // With the detail band selected, a new detail header takes its data set.
        designer.Canvas()->Select(detail, -1);
        const int header = designer.AddBand(int(BandType::DetailHeader));
        QCOMPARE(report.bands[header].dataSet, QStringLiteral("d3"));
        const int group = designer.AddBand(int(BandType::GroupHeader));
        report.bands[group].condition = QStringLiteral("d0.DutyDeptName");
        // With the group header selected, the new group footer takes its condition.
        designer.Canvas()->Select(group, -1);
        const int footer = designer.AddBand(int(BandType::GroupFooter));
        QCOMPARE(report.bands[footer].condition, QStringLiteral("d0.DutyDeptName"));
        QList<BandType> order;
        for (const ReportBand &b : report.bands)
            order << b.type;
        QCOMPARE(order,
            (QList<BandType>{BandType::ReportTitle, BandType::GroupHeader, BandType::Master,
                BandType::DetailHeader, BandType::Detail, BandType::GroupFooter,
                BandType::PageFooter}));
        // The canvas must still paint once every band type is present.
        QVERIFY(!designer.Canvas()->grab().isNull());
    }

    void propertyPanelEditsWhatIsSelected()
    {
        Fixture f;
        ReportPropertyPanel *panel = f.designer->Properties();
        // Object selected: the panel edits the object's fields.
        f.canvas()->Select(1, 0);
        panel->LeftEdit1->setValue(42.5);
        panel->TextEdit1->setPlainText(QStringLiteral("[d0.Name]"));
        panel->FrameLeft1->setChecked(true);
        panel->FrameBottom1->setChecked(true);
        panel->FitBox1->setCurrentIndex(2);
        // Index 2 of the fit list is expected to give TextFit::Grow and index 2 of the align list
        // HAlign::Right.
        emit panel->FitBox1->activated(2);
        panel->AlignBox1->setCurrentIndex(2);
        emit panel->AlignBox1->activated(2);
        QCOMPARE(f.object().x, 42.5);
        QCOMPARE(f.object().text, QStringLiteral("[d0.Name]"));
        // The frame string collects one letter per checked side: left and bottom give "LB".
        QCOMPARE(f.object().frame, QStringLiteral("LB"));
        QCOMPARE(f.object().fit, TextFit::Grow);
        QCOMPARE(f.object().align, HAlign::Right);

        // Band selected: the panel shows band fields.
        f.canvas()->Select(1, -1);
        QCOMPARE(panel->BandType1->text(), QStringLiteral("主数据"));
        panel->BandHeight1->setValue(12);
        panel->NewPageCheck1->setChecked(true);
        QCOMPARE(f.report.bands[1].height, 12.0);
        QVERIFY(f.report.bands[1].newPage);

        // Nothing selected: the panel shows the template's name and page.
        f.canvas()->Select(-1, -1);
        QCOMPARE(panel->NameEdit1->text(), QStringLiteral("设计测试"));
        panel->OrientationBox1->setCurrentIndex(1);
        emit panel->OrientationBox1->activated(1);
        QVERIFY(f.report.page.landscape);
        // Turning to landscape is expected to make the width 297.
        QCOMPARE(panel->PaperWidth1->value(), 297.0);
        QVERIFY(f.designer->Modified());
    }

    void pageSetupThatCannotPrintIsRefused_data()
    {
        QTest::addColumn<PanelEdits>("before");
        QTest::addColumn<PanelEdit>("last");
        QTest::addColumn<QString>("refusal");
        // An empty list of earlier edits, for rows that only need the last edit.
        const PanelEdits none;
        const PanelEdits custom{{"PaperBox1", QStringLiteral("自定义")}};
        // A margin of 30 is accepted: no prompt and the page changes.
        QTest::newRow("margin within range is taken")
            << none << PanelEdit{"MarginLeft1", 30.0} << QString();
        // Too narrow a custom paper is refused; only the start of the message is checked.
        QTest::newRow("custom paper too narrow")
            << custom << PanelEdit{"PaperWidth1", 5.0} << QStringLiteral("纸张的宽度和高度须在");
        QTest::newRow("custom paper too long")
            << custom << PanelEdit{"PaperHeight1", 2500.0}
            << QStringLiteral("纸张的宽度和高度须在 10 到 2000 毫米之间");
        // A top margin of 150 is past the allowed 0 to 100.
        QTest::newRow("margin out of range") << none << PanelEdit{"MarginTop1", 150.0}
                                             << QStringLiteral("页边距须在 0 到 100 毫米之间");
        QTest::newRow("margins wider than the paper")
            << PanelEdits{{"PaperBox1", QStringLiteral("A5")}, {"MarginLeft1", 70.0}}
            << PanelEdit{"MarginRight1", 70.0} << QStringLiteral("左右页边距太大");
        // Custom paper 60 high with a top margin of 30: a bottom margin of 25 is refused.
        QTest::newRow("margins taller than the paper")
            << PanelEdits{{"PaperBox1", QStringLiteral("自定义")}, {"PaperHeight1", 60.0},
                   {"MarginTop1", 30.0}}
            << PanelEdit{"MarginBottom1", 25.0} << QStringLiteral("上下页边距太大");
        // The margins are taken on the current paper; switching to the smaller paper under them is
        // refused.
        QTest::newRow("smaller paper under wide margins")
            << PanelEdits{{"MarginLeft1", 90.0}, {"MarginRight1", 90.0}}
            << PanelEdit{"PaperBox1", QStringLiteral("A5")} << QStringLiteral("左右页边距太大");
        // Paper 250 wide takes margins of 100 + 100; turning it so its width becomes 100 leaves no
        // room and is refused.
        QTest::newRow("turning custom paper under wide margins")
            << PanelEdits{{"PaperBox1", QStringLiteral("自定义")}, {"PaperWidth1", 250.0},
                   {"PaperHeight1", 100.0}, {"MarginLeft1", 100.0}, {"MarginRight1", 100.0}}
            << PanelEdit{"OrientationBox1", QStringLiteral("纵向")}
            << QStringLiteral("左右页边距太大");
    }

    void pageSetupThatCannotPrintIsRefused()
    {
        QFETCH(PanelEdits, before);
        QFETCH(PanelEdit, last);
        QFETCH(QString, refusal);
        Fixture f;
        ReportPropertyPanel *panel = f.designer->Properties();
        // Selects the page so the page controls are the ones shown.
        f.canvas()->Select(-1, -1);
        // Captures every message the designer shows instead of opening one; the list starts empty.
        ScriptedPrompter prompter;
        for (const PanelEdit &e : before)
            edit(panel, e);
        // The earlier edits must all be accepted, or the row tests the wrong thing.
        QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.lastText()));
        // The page as it stood before the last edit, to compare a refusal against.
        const ReportPageSetup accepted = f.report.page;

        edit(panel, last);
        if (refusal.isEmpty()) {
            QVERIFY(prompter.shown().isEmpty());
            // An accepted edit must change the page.
            QVERIFY(!(f.report.page == accepted));
        } else {
            QCOMPARE(prompter.shown().size(), 1);
            QVERIFY2(prompter.lastText().contains(refusal), qPrintable(prompter.lastText()));
            // A refusal leaves the page exactly as it was before the last edit.
            QVERIFY(f.report.page == accepted);
        }
        // After a refusal the controls must show the kept page again, not the refused value.
        QVERIFY(panelShows(panel, f.report.page));
        // Whatever was typed, the template reads back as it is.
        QVERIFY(readBack(f.report) == f.report);
    }

    void customPaperKeepsWhatWasTyped()
    {
        Fixture f;
        ReportPropertyPanel *panel = f.designer->Properties();
        f.canvas()->Select(-1, -1);
        ScriptedPrompter prompter;
        edit(panel, {"OrientationBox1", QStringLiteral("横向")});
        // Choosing custom paper starts from the landscape page already shown.
        edit(panel, {"PaperBox1", QStringLiteral("自定义")});
        // Custom paper starts from the paper shown.
        QCOMPARE(f.report.page.width, 297.0);
        QCOMPARE(f.report.page.height, 210.0);

        edit(panel, {"PaperWidth1", 100.0});
        edit(panel, {"PaperHeight1", 150.5});
        QCOMPARE(f.report.page.paperWidth(), 100.0);
        QCOMPARE(f.report.page.paperHeight(), 150.5);
        QCOMPARE(panel->PaperWidth1->value(), 100.0);
        QCOMPARE(panel->PaperHeight1->value(), 150.5);
        // With width 100 below height 150.5 the orientation box shows the portrait entry.
        QCOMPARE(panel->OrientationBox1->currentText(), QStringLiteral("纵向"));

        edit(panel, {"PaperWidth1", 300.0});
        QCOMPARE(f.report.page.paperWidth(), 300.0);
        QCOMPARE(f.report.page.paperHeight(), 150.5);
        // Width 300 now exceeds height 150.5, so the box switches to the landscape entry without
        // the sides being swapped.
        QCOMPARE(panel->OrientationBox1->currentText(), QStringLiteral("横向"));

        // Turning it swaps the sides.
        edit(panel, {"OrientationBox1", QStringLiteral("纵向")});
        // Choosing the orientation itself swaps the sides: 300 x 150.5 becomes 150.5 x 300.
        QCOMPARE(f.report.page.paperWidth(), 150.5);
        QCOMPARE(f.report.page.paperHeight(), 300.0);
        QVERIFY(prompter.shown().isEmpty());

        const ReportTemplate copy = readBack(f.report);
        QVERIFY(copy == f.report);
        QCOMPARE(copy.page.paperWidth(), 150.5);
        QCOMPARE(copy.page.paperHeight(), 300.0);
        // The renderer's page size shows the reread custom paper in its turned sides.
        QCOMPARE(ReportRenderer(copy, f.data).pageSize(), QSizeF(150.5, 300));
    }

    void typingTheNameKeepsTheCursor()
    {
        Fixture f;
        f.canvas()->Select(-1, -1);
        QLineEdit *name = f.designer->Properties()->NameEdit1;
        name->setFocus();
        // The cursor is placed after the name's second character.
        name->setCursorPosition(2);
        QTest::keyClicks(name, QStringLiteral("V2"));
        QCOMPARE(name->text(), QStringLiteral("设计V2测试"));
        // Two typed characters move the cursor from 2 to 4; the panel's update of the template
        // must not reset it.
        QCOMPARE(name->cursorPosition(), 4);
        QCOMPARE(f.report.name, QStringLiteral("设计V2测试"));
        QTest::keyClick(name, Qt::Key_Backspace);
        // Backspace removes the 2 and leaves the cursor at 3.
        QCOMPARE(name->cursorPosition(), 3);
        QCOMPARE(f.report.name, QStringLiteral("设计V测试"));
        // The window title follows the name.
        QVERIFY(f.designer->windowTitle().contains(QStringLiteral("设计V测试")));
    }

    void barcodeIsPlacedSizedAndEdited()
    {
        Fixture f;
        ReportPropertyPanel *panel = f.designer->Properties();
        f.canvas()->Select(1, -1);
        // The new barcode is added to the selected band.
        f.designer->AddBarcodeAction1->trigger();
        QCOMPARE(f.report.bands[1].objects.size(), 2);
        // Fetched anew each time: every change is kept for undo, and the
        // template's storage moves with it.
        const auto code = [&]() -> const ReportObject & {
            return f.report.bands[1].objects[1];
        };
        QCOMPARE(code().type, ObjectType::Barcode);
        QCOMPARE(f.canvas()->SelectedObject(), 1);
        QCOMPARE(panel->ObjectType1->text(), QStringLiteral("条码"));
        // For a barcode the panel shows its own text box in place of the multi-line text box.
        QVERIFY(panel->BarcodeTextEdit1->isVisibleTo(panel));
        QVERIFY(!panel->TextEdit1->isVisibleTo(panel));

        // Double-clicking it goes to what it encodes; a palette field sets that.
        f.designer->activateWindow();
        // QApplication::focusWidget only reports focus in the active window, so the test waits
        // until the designer is active.
        QVERIFY(QTest::qWaitForWindowActive(f.designer.get()));
        QTest::mouseDClick(f.canvas(), Qt::LeftButton, Qt::NoModifier,
            f.canvas()->ObjectRect(1, 1).center().toPoint());
        QCOMPARE(QApplication::focusWidget(), panel->BarcodeTextEdit1);
        // With a barcode selected, the palette field replaces the barcode's text instead of adding
        // an object; the count stays 2.
        f.designer->InsertPaletteItem(paletteItem(f.designer->FieldTree1, QStringLiteral("Code")));
        QCOMPARE(f.report.bands[1].objects.size(), 2);
        QCOMPARE(code().text, QStringLiteral("[d0.Code]"));
        QCOMPARE(panel->BarcodeTextEdit1->text(), QStringLiteral("[d0.Code]"));
        panel->BarcodeTextEdit1->setFocus();
        panel->BarcodeTextEdit1->setCursorPosition(0);
        // Typed at position 0, the prefix goes before the field.
        QTest::keyClicks(panel->BarcodeTextEdit1, QStringLiteral("NO."));
        QCOMPARE(code().text, QStringLiteral("NO.[d0.Code]"));

        edit(panel, {"BarcodeKindBox1", QStringLiteral("QR 二维码")});
        panel->BarcodeShowTextCheck1->setChecked(false);
        panel->WidthEdit1->setValue(30);
        f.canvas()->setFocus();
        // One Shift+Down adds a unit of height; the barcode is expected to be 16 high afterwards.
        QTest::keyClick(f.canvas(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(code().barcode, BarcodeKind::Qr);
        QVERIFY(!code().showText);
        QCOMPARE(code().w, 30.0);
        QCOMPARE(code().h, 16.0);
        QVERIFY(f.designer->Modified());

        const ReportTemplate copy = readBack(f.report);
        QVERIFY(copy == f.report);
        QCOMPARE(copy.bands[1].objects[1].barcode, BarcodeKind::Qr);
        // The canvas must paint the QR barcode.
        QVERIFY(!f.canvas()->grab().isNull());
    }

    void picturesAreKeptInTheTemplate()
    {
        Fixture f;
        QTemporaryDir dir;
        const QString logo = dir.filePath(QStringLiteral("徽标.png"));
        const QString notes = dir.filePath(QStringLiteral("说明.txt"));
        // An 8 x 4 red image encoded as PNG bytes, the content expected to be embedded.
        const QByteArray png = pngBytes(8, 4, Qt::red);
        // Writes the picture and a file holding plain text under the temporary directory, which
        // removes them when the test ends.
        for (const auto &[path, bytes] :
            {std::pair{logo, png}, std::pair{notes, QByteArray("不是图片")}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        f.canvas()->Select(1, -1);
        f.designer->AddImageAction1->trigger();
        const auto image = [&]() -> const ReportObject & {
            return f.report.bands[1].objects.last();
        };
        QCOMPARE(image().type, ObjectType::Image);
        QString next = logo;
        // The file asker returns whatever path next holds, so each click embeds the file chosen
        // just before it.
        ReportPropertyPanel::SetImageFileAsker([&](QWidget *) { return next; });
        ScriptedPrompter prompter;
        f.designer->Properties()->ImageEmbedBtn1->click();
        // The file's bytes themselves are stored in the object.
        QCOMPARE(image().data, png);
        next = notes;
        f.designer->Properties()->ImageEmbedBtn1->click();
        // The text file is refused with one message, and the picture stays.
        QCOMPARE(image().data, png);
        QCOMPARE(prompter.shown().size(), 1);
        QVERIFY(prompter.lastText().contains(QStringLiteral("不是能识别的图片")));
        // Clears the file asker again.
        ReportPropertyPanel::SetImageFileAsker(nullptr);

        ReportTemplate reread;
        QString error;
        // The embedded bytes survive a JSON round trip.
        QVERIFY(reread.fromJson(f.report.toJson(), &error));
        QCOMPARE(reread.bands[1].objects.last().data, png);
    }

    void closingWithChangesAsks_data()
    {
        QTest::addColumn<MessageButton>("answer");
        QTest::addColumn<bool>("saveSucceeds");
        QTest::addColumn<int>("saves");
        QTest::addColumn<bool>("closes");
        // Yes with a save that fails keeps the designer open.
        QTest::newRow("yes saves and closes") << MessageButton::Yes << true << 1 << true;
        QTest::newRow("yes but the save fails stays") << MessageButton::Yes << false << 1 << false;
        QTest::newRow("no closes without saving") << MessageButton::No << true << 0 << true;
        QTest::newRow("cancel stays") << MessageButton::Cancel << true << 0 << false;
    }

    void closingWithChangesAsks()
    {
        QFETCH(MessageButton, answer);
        QFETCH(bool, saveSucceeds);
        QFETCH(int, saves);
        QFETCH(bool, closes);
        Fixture f;
        int saved = 0;
        // The save hook counts only plain saves and reports the outcome chosen for the row.
        f.designer->OnSave = [&](bool saveAs) {
            if (!saveAs)
                ++saved;
            return saveSucceeds;
        };
        f.canvas()->Select(1, 0);
        // One key move makes the template modified, so closing has something to ask about.
        QTest::keyClick(f.canvas(), Qt::Key_Right);
        ScriptedPrompter prompter;
        prompter.answer(answer);
        f.designer->CloseAction1->trigger();
        QCOMPARE(prompter.shown().size(), 1);
        // The question offers exactly Yes, No and Cancel.
        QCOMPARE(prompter.shown().first().buttons,
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
        QCOMPARE(saved, saves);
        // A hidden designer is taken as closed.
        QCOMPARE(f.designer->isVisible(), !closes);
    }

    void closingUnchangedAsksNothing()
    {
        Fixture f;
        ScriptedPrompter prompter;
        f.designer->CloseAction1->trigger();
        // An unmodified template closes without any message.
        QVERIFY(prompter.shown().isEmpty());
        QVERIFY(!f.designer->isVisible());
    }

    // Each kind of change is one step back and forth: keys held, a drag,
    // typing in a property, a list choice, bands and objects added and
    // removed, the page setup.
    void undoAndRedoWalkEveryChangeBack()
    {
        Fixture f;
        ReportDesignCanvas *canvas = f.canvas();
        ReportPropertyPanel *panel = f.designer->Properties();
        // States after each change; index 0 is the template as loaded.
        QList<ReportTemplate> states{f.report};
        QVERIFY(!f.designer->UndoAction1->isEnabled());

        canvas->Select(1, 0);
        // Three key presses give a single state, so they are expected to merge into one undo step.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(canvas, Qt::Key_Right);
        states << f.report;
        const QPoint inside = canvas->ObjectRect(1, 0).center().toPoint();
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, inside);
        // Two moves during one drag must still make a single step.
        QTest::mouseMove(canvas, inside + QPoint(10, 0));
        QTest::mouseMove(canvas, inside + QPoint(20, 8));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, inside + QPoint(20, 8));
        states << f.report;
        panel->TextEdit1->moveCursor(QTextCursor::End);
        // Three typed characters make one step as well.
        QTest::keyClicks(panel->TextEdit1, QStringLiteral(" No"));
        QCOMPARE(f.object().text, QStringLiteral("[d0.Code] No"));
        states << f.report;
        edit(panel, {"FitBox1", QStringLiteral("缩小字号以放下")});
        states << f.report;
        f.designer->AddBand(int(BandType::Summary));
        states << f.report;
        f.designer->AddTextAction1->trigger();
        states << f.report;
        canvas->Select(1, 0);
        QTest::keyClick(canvas, Qt::Key_Delete);
        // The index the state after the delete will take; states[deleted - 1] is the state before
        // it.
        const int deleted = static_cast<int>(states.size());
        states << f.report;
        canvas->Select(-1, -1);
        edit(panel, {"OrientationBox1", QStringLiteral("横向")});
        states << f.report;
        // Each step must change something, or the undo count below would not match.
        for (int i = 1; i < states.size(); ++i)
            QVERIFY2(states[i] != states[i - 1], qPrintable(QString::number(i)));

        // One undo step per change listed above.
        QCOMPARE(f.designer->UndoStack()->count(), int(states.size()) - 1);
        // Undo walks from the newest state down to 0, checking the template at each step.
        for (int i = static_cast<int>(states.size()) - 2; i >= 0; --i) {
            f.designer->UndoAction1->trigger();
            QVERIFY2(f.report == states[i], qPrintable(QString::number(i)));
            // What a step removed comes back selected.
            if (i == deleted - 1) {
                QCOMPARE(canvas->SelectedBand(), 1);
                QCOMPARE(canvas->SelectedObject(), 0);
                QCOMPARE(panel->TextEdit1->toPlainText(), QStringLiteral("[d0.Code] No"));
            }
        }
        // Undone back to the loaded template counts as unmodified, with nothing left to undo.
        QVERIFY(!f.designer->Modified());
        QVERIFY(!f.designer->UndoAction1->isEnabled());
        // Redo replays every state in order.
        for (int i = 1; i < states.size(); ++i) {
            f.designer->RedoAction1->trigger();
            QVERIFY2(f.report == states[i], qPrintable(QString::number(i)));
        }
        QVERIFY(f.designer->Modified());

        // Saved is unmodified; a step back from there is a change again.
        f.designer->OnSave = [](bool) {
            return true;
        };
        f.designer->SaveAction1->trigger();
        // Saving marks the template unmodified.
        QVERIFY(!f.designer->Modified());
        f.designer->UndoAction1->trigger();
        QVERIFY(f.designer->Modified());
    }

    void alignsThreeObjects_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QRectF>("narrow");
        QTest::addColumn<QRectF>("wide");
        // The first selected, at (10, 5) sized 20 x 6, is where the others go.
        QTest::newRow("left") << "AlignLeftAction1" << QRectF(10, 2, 15, 4) << QRectF(10, 9, 30, 8);
        // Right: right edges go to 30, so narrow's x is 30 - 15 = 15 and wide's 30 - 30 = 0.
        QTest::newRow("right") << "AlignRightAction1" << QRectF(15, 2, 15, 4)
                               << QRectF(0, 9, 30, 8);
        QTest::newRow("top") << "AlignTopAction1" << QRectF(40, 5, 15, 4) << QRectF(70, 5, 30, 8);
        // Bottom: bottoms go to 5 + 6 = 11, so narrow's y is 11 - 4 = 7 and wide's 11 - 8 = 3.
        QTest::newRow("bottom") << "AlignBottomAction1" << QRectF(40, 7, 15, 4)
                                << QRectF(70, 3, 30, 8);
        // Centres across at 10 + 20 / 2 = 20: narrow's x 20 - 7.5 = 12.5, wide's 20 - 15 = 5.
        QTest::newRow("centres across")
            << "AlignHCenterAction1" << QRectF(12.5, 2, 15, 4) << QRectF(5, 9, 30, 8);
        // Centres down at 5 + 6 / 2 = 8: narrow's y 8 - 2 = 6, wide's 8 - 4 = 4.
        QTest::newRow("centres down")
            << "AlignVCenterAction1" << QRectF(40, 6, 15, 4) << QRectF(70, 4, 30, 8);
        // Same width and height copy 20 and 6 from the first object; places stay.
        QTest::newRow("same width")
            << "SameWidthAction1" << QRectF(40, 2, 20, 4) << QRectF(70, 9, 20, 8);
        QTest::newRow("same height")
            << "SameHeightAction1" << QRectF(40, 2, 15, 6) << QRectF(70, 9, 30, 6);
    }

    void alignsThreeObjects()
    {
        QFETCH(QString, action);
        QFETCH(QRectF, narrow);
        QFETCH(QRectF, wide);
        // The shape adds the two objects before the designer is built.
        Fixture f(addTwoObjects);
        ReportDesignCanvas *canvas = f.canvas();
        const ReportTemplate before = f.report;
        // Alignment needs several objects: disabled with none selected and with one.
        QVERIFY(!f.designer->AlignLeftAction1->isEnabled());
        QTest::mouseClick(
            canvas, Qt::LeftButton, Qt::NoModifier, canvas->ObjectRect(1, 0).center().toPoint());
        QVERIFY(!f.designer->AlignLeftAction1->isEnabled());
        // Shift-click adds to the selection.
        for (int i : {1, 2})
            QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier,
                canvas->ObjectRect(1, i).center().toPoint());
        QCOMPARE(canvas->Selection().objects.size(), 3);
        // The first clicked stays the lead object, which the others align to.
        QCOMPARE(canvas->SelectedObject(), 0);

        QAction *a = f.designer->findChild<QAction *>(action);
        QVERIFY(a && a->isEnabled());
        a->trigger();
        const QVector<ReportObject> &objects = f.report.bands[1].objects;
        // The lead object never moves.
        QCOMPARE(objectRect(objects[0]), QRectF(10, 5, 20, 6));
        QCOMPARE(objectRect(objects[1]), narrow);
        QCOMPARE(objectRect(objects[2]), wide);
        f.designer->UndoAction1->trigger();
        // One undo undoes the whole alignment.
        QVERIFY(f.report == before);
    }

    void rubberBandAndShiftClickChooseWhatKeysActOn()
    {
        Fixture f(addTwoObjects);
        ReportDesignCanvas *canvas = f.canvas();
        // From empty paper left of the first object across the second.
        const QRectF first = canvas->ObjectRect(1, 0);
        const QRectF second = canvas->ObjectRect(1, 1);
        // The rubber band starts 8 pixels left of the first object, just below the band's top, on
        // empty paper.
        const QPoint from(qRound(first.left()) - 8, canvas->BandTop(1) + 1);
        // It ends at the middle of the second object and below the first, so it reaches objects 0
        // and 1 but not the third at x 70.
        const QPoint to(qRound(second.center().x()), qRound(first.bottom()) + 2);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(canvas, (from + to) / 2);
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
        // In page order: the higher one leads.
        QCOMPARE(canvas->Selection().objects, (QVector<ReportObjectRef>{{1, 1}, {1, 0}}));

        // Shift-click adds the third object; shift-clicking the second again takes it out.
        QTest::mouseClick(
            canvas, Qt::LeftButton, Qt::ShiftModifier, canvas->ObjectRect(1, 2).center().toPoint());
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, second.center().toPoint());
        QCOMPARE(canvas->Selection().objects, (QVector<ReportObjectRef>{{1, 0}, {1, 2}}));

        QTest::keyClick(canvas, Qt::Key_Down);
        QTest::keyClick(canvas, Qt::Key_Down);
        // Two Down presses move objects 0 and 2 from y 5 and 9 to 7 and 11; object 1 stays at 2.
        QCOMPARE(f.report.bands[1].objects[0].y, 7.0);
        QCOMPARE(f.report.bands[1].objects[1].y, 2.0);
        QCOMPARE(f.report.bands[1].objects[2].y, 11.0);
        // Both presses on the two objects form a single undo step.
        QCOMPARE(f.designer->UndoStack()->count(), 1);

        // Delete removes every selected object and leaves the band selected.
        QTest::keyClick(canvas, Qt::Key_Delete);
        QCOMPARE(f.report.bands[1].objects.size(), 1);
        QCOMPARE(f.report.bands[1].objects[0].text, QStringLiteral("[d0.Name]"));
        QCOMPARE(canvas->SelectedBand(), 1);

        // A click on empty paper selects the band alone again.
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, from);
        QVERIFY(canvas->Selection().objects.isEmpty());
        QCOMPARE(canvas->SelectedBand(), 1);
    }

    void clipboardCopiesCutsPastesAndDuplicates()
    {
        Fixture f(addTwoObjects);
        ReportDesignCanvas *canvas = f.canvas();
        ReportSelection two;
        two.objects = {{1, 0}, {1, 1}};
        // Selects objects 0 and 1 of the master band at once.
        canvas->SetSelection(two);
        f.designer->CopyAction1->trigger();
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime && mime->hasFormat(ReportDesigner::ObjectsMimeType));
        // The plain-text form lists the objects' texts one per line, in selection order.
        QCOMPARE(mime->text(), QStringLiteral("[d0.Code]\n[d0.Name]"));

        // Pasted where the originals are, the copies step aside and are
        // selected; in another band they keep their places.
        f.designer->PasteAction1->trigger();
        // Two copies added after the three objects.
        QCOMPARE(f.report.bands[1].objects.size(), 5);
        // Copies pasted into the band they came from step 2 units across and down: (10, 5) becomes
        // (12, 7) and (40, 2) becomes (42, 4).
        QCOMPARE(objectRect(f.report.bands[1].objects[3]), QRectF(12, 7, 20, 6));
        QCOMPARE(objectRect(f.report.bands[1].objects[4]), QRectF(42, 4, 15, 4));
        QCOMPARE(canvas->Selection().objects, (QVector<ReportObjectRef>{{1, 3}, {1, 4}}));
        // Band 0 holds only the earlier field caption, so the copies go in at their original
        // places.
        canvas->Select(0, -1);
        f.designer->PasteAction1->trigger();
        QCOMPARE(f.report.bands[0].objects.size(), 2);
        QCOMPARE(objectRect(f.report.bands[0].objects[0]), QRectF(10, 5, 20, 6));

        canvas->Select(1, 2);
        // Duplicating object 2 at (70, 9) puts the copy at (72, 11), index 5, and selects it.
        f.designer->DuplicateAction1->trigger();
        QCOMPARE(f.report.bands[1].objects.size(), 6);
        QCOMPARE(objectRect(f.report.bands[1].objects[5]), QRectF(72, 11, 30, 8));
        QCOMPARE(canvas->SelectedObject(), 5);

        // Cut removes the duplicate and keeps it on the clipboard.
        f.designer->CutAction1->trigger();
        QCOMPARE(f.report.bands[1].objects.size(), 5);
        canvas->Select(2, -1);
        // Band 2 is the page footer; it receives the cut object.
        f.designer->PasteAction1->trigger();
        QCOMPARE(f.report.bands[2].objects.size(), 1);
        QCOMPARE(f.report.bands[2].objects[0].text, QStringLiteral("[d0.Sex]"));

        // Text from elsewhere is no report object: nothing is pasted.
        QGuiApplication::clipboard()->setText(QStringLiteral("别处的文字"));
        const ReportTemplate before = f.report;
        // Paste reports failure and changes nothing when the clipboard has no report objects.
        QVERIFY(!f.designer->Paste());
        QVERIFY(f.report == before);
    }

    void fontColourAndFormatOfAnObject()
    {
        Fixture f;
        ReportPropertyPanel *panel = f.designer->Properties();
        f.canvas()->Select(1, 0);
        panel->ObjectFontFamilyBox1->setCurrentText(QStringLiteral("Noto Serif CJK SC"));
        QCOMPARE(f.object().font.family, QStringLiteral("Noto Serif CJK SC"));
        // Entry 0 clears the family, leaving the default font.
        panel->ObjectFontFamilyBox1->setCurrentIndex(0);
        QVERIFY(f.object().font.family.isEmpty());

        QColor offered = QColor(QStringLiteral("#c00000"));
        QString asked;
        // The colour asker records the dialog's title and starting colour and returns offered;
        // previous is kept to restore afterwards.
        const auto previous = ReportPropertyPanel::SetColorAsker(
            [&](QWidget *, const QColor &initial, const QString &title) {
                asked = title + QLatin1Char(' ') + initial.name();
                return offered;
            });
        panel->ColorBtn1->click();
        // Black is expected as the starting colour of the text.
        QCOMPARE(asked, QStringLiteral("颜色 #000000"));
        QCOMPARE(f.object().color, QColor(QStringLiteral("#c00000")));
        offered = QColor(QStringLiteral("#e0f0ff"));
        panel->FillBtn1->click();
        QCOMPARE(f.object().fill, offered);
        QVERIFY(panel->FillClearBtn1->isEnabled());
        // An invalid colour acts as a cancelled dialog.
        offered = QColor();
        panel->ColorBtn1->click();
        // After the cancel the colour keeps its last value.
        QCOMPARE(f.object().color, QColor(QStringLiteral("#c00000")));
        panel->FillClearBtn1->click();
        // Clearing the fill leaves an invalid colour, meaning no fill.
        QVERIFY(!f.object().fill.isValid());
        ReportPropertyPanel::SetColorAsker(previous);

        // The format chooser offers date formats for a date and shows the
        // first row's value in the one picked.
        panel->TextEdit1->setPlainText(QStringLiteral("生日: [d0.Birthday]"));
        QString shown;
        // Stands in for exec on modal dialogs: rejects anything that is not the format chooser,
        // picks the date format and records the preview.
        SetModalRunner([&](QDialog &dialog) {
            auto *chooser = qobject_cast<ReportFormatDialog *>(&dialog);
            if (!chooser)
                return int(QDialog::Rejected);
            const auto found = chooser->FormatList1->findItems(
                QStringLiteral("yyyy年M月d日"), Qt::MatchStartsWith);
            if (found.isEmpty())
                return int(QDialog::Rejected);
            chooser->FormatList1->setCurrentItem(found.first());
            shown = chooser->PreviewLabel1->text();
            return int(QDialog::Accepted);
        });
        QVERIFY(f.designer->FormatAction1->isEnabled());
        f.designer->FormatAction1->trigger();
        // The preview shows the first row's birthday in the picked format.
        QCOMPARE(shown, QStringLiteral("1980年1月1日"));
        // The format is written inside the field after a bar.
        QCOMPARE(f.object().text, QStringLiteral("生日: [d0.Birthday|yyyy年M月d日]"));

        // Numbers get number formats; none restores the plain value.
        panel->TextEdit1->setPlainText(QStringLiteral("[d0.GangchiBZ|0.00] 元"));
        SetModalRunner([&](QDialog &dialog) {
            auto *chooser = qobject_cast<ReportFormatDialog *>(&dialog);
            // Rejects the dialog if date formats are offered for a number field.
            if (!chooser
                || !chooser->FormatList1->findItems(QStringLiteral("yyyy"), Qt::MatchStartsWith)
                        .isEmpty())
                return int(QDialog::Rejected);
            chooser->FormatEdit1->setText(QStringLiteral("#,##0.00"));
            shown = chooser->PreviewLabel1->text();
            // The edit is cleared before accepting, so no format is taken and the existing |0.00
            // is removed.
            chooser->FormatEdit1->clear();
            return int(QDialog::Accepted);
        });
        f.designer->FormatAction1->trigger();
        QCOMPARE(shown, QStringLiteral("3,000.50"));
        QCOMPARE(f.object().text, QStringLiteral("[d0.GangchiBZ] 元"));

        ScriptedPrompter prompter;
        panel->TextEdit1->setPlainText(QStringLiteral("没有字段"));
        // Text without a field or expression gets a message instead of the chooser.
        f.designer->FormatAction1->trigger();
        QCOMPARE(prompter.shown().size(), 1);
        QVERIFY(prompter.lastText().contains(QStringLiteral("没有字段或表达式")));
        // Puts the default modal runner back for later tests.
        SetModalRunner(nullptr);
    }

    void pageSetupIsOnTheMenuAndTheToolBar()
    {
        Fixture f;
        // Page setup must be reachable from both the tool bar and the format menu.
        QVERIFY(f.designer->ToolBar1->actions().contains(f.designer->PageSetupAction1));
        const auto *format
            = f.designer->MenuBar1->findChild<QMenu *>(QStringLiteral("FormatMenu1"));
        QVERIFY(format && format->actions().contains(f.designer->PageSetupAction1));
        f.canvas()->Select(1, 0);
        f.designer->PageSetupAction1->trigger();
        // Page setup selects the page and drops the object selection.
        QCOMPARE(f.canvas()->SelectedBand(), -1);
        ReportPropertyPanel *panel = f.designer->Properties();
        QVERIFY(panel->PaperBox1->isVisibleTo(panel));
        QVERIFY(!panel->TextEdit1->isVisibleTo(panel));
    }

    void loadHookReplacesTheTemplateShown()
    {
        Fixture f;
        f.canvas()->Select(1, 0);
        f.designer->OnLoad = [&] {
            // The hook rewrites the same template the designer shows, as loading a file would.
            f.report.clear();
            f.report.name = QStringLiteral("从文件");
            f.report.bands << band(BandType::Summary, 10);
            return true;
        };
        f.designer->LoadAction1->trigger();
        // After loading, the selection falls back to the page.
        QCOMPARE(f.canvas()->SelectedBand(), -1);
        QCOMPARE(f.designer->Properties()->NameEdit1->text(), QStringLiteral("从文件"));
        // A loaded template counts as modified.
        QVERIFY(f.designer->Modified());
        // BandAt maps a canvas y to a band index: 2 pixels below band 0's top is inside it; 200
        // pixels below is expected to be past the only band and gives -1.
        QCOMPARE(f.canvas()->BandAt(f.canvas()->BandTop(0) + 2), 0);
        QCOMPARE(f.canvas()->BandAt(f.canvas()->BandTop(0) + 200), -1);
    }
};

// QTEST_MAIN creates the QApplication these widget tests need and runs every private slot in
// order.
QTEST_MAIN(tst_ReportDesigner)
#include "tst_reportdesigner.moc"
