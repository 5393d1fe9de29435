/*
 * Tests keyword filtering of a data set and the filter dialog and bar a grid uses. SetFilter shows
 * the rows whose field contains the keyword, compared as plain text without letter case and always
 * from the whole set. ClearFilter, an empty keyword or Close shows every row again. The sample
 * staff set gets two rows whose texts hold a quote, % and _, so keywords with them must match
 * literally, and the grid tests run the dialog through filterBy under SetModalRunner.
 */
#include "FltrDlg.h"
#include "GridFixture.h"
#include "Sort.h"
#include "TestSupport.h"
#include "a.h"
#include "qmDBGrids.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// RecordCount and ValueAt cover only the shown rows while a filter is on.
QList<int> shownIds(const TDataSet *set)
{
    QList<int> ids;
    const int id = set->FieldByName(QStringLiteral("Id"))->Index();
    for (int row = 0; row < set->RecordCount(); ++row)
        ids << set->ValueAt(row, id).toInt();
    return ids;
}

// Picks the item captioned field in the dialog's list, types keyword and
// presses "确定" (or Enter in the keyword box).
int filterBy(QDialog &dialog, const QString &caption, const QString &keyword, bool enter = false)
{
    auto *frm = qobject_cast<TFltrDlgFrm *>(&dialog);
    // Anything but the filter dialog, or a caption not listed, gives Rejected, so the grid command
    // ends without filtering.
    if (!frm)
        return QDialog::Rejected;
    const QList<QListWidgetItem *> items = frm->ListBox1->findItems(caption, Qt::MatchExactly);
    if (items.isEmpty())
        return QDialog::Rejected;
    frm->ListBox1->setCurrentItem(items.first());
    // Once a field is chosen this moves on to the keyword page.
    frm->Button1->click();
    frm->Edit1->setText(keyword);
    if (enter)
        QTest::keyClick(frm->Edit1, Qt::Key_Return);
    else
        frm->Button3->click();
    return frm->result();
}

} // namespace

class tst_Filter : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void keywordIsMatchedLiterally_data();
    void keywordIsMatchedLiterally();
    void editsAppendsAndSortsWhileFiltered();
    void locateShowsAHiddenRowRatherThanLoseIt();
    void dialogListsVisibleTextColumns();
    void gridFiltersAndShowsAllAgain();

private:
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<TStaffSet> m_set;
};

void tst_Filter::init()
{
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_set = std::make_unique<TStaffSet>();
    m_set->fillSample();
    // Texts that mean something to SQL's like: a quote, % and _.
    m_set->add(6, QStringLiteral("040"), QStringLiteral("O'Brien"), QStringLiteral("50%部_门"),
        1000, 33, QDate(2020, 2, 2));
    m_set->add(7, QStringLiteral("041"), QStringLiteral("100_%"), QStringLiteral("研发部"), 900, 29,
        QDate(2021, 4, 4));
    // Each test starts on the first row.
    m_set->DataSet()->First();
}

void tst_Filter::cleanup()
{
    SetModalRunner(nullptr);
    m_set.reset();
    m_prompter.reset();
}

void tst_Filter::keywordIsMatchedLiterally_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QList<int>>("ids");
    // Ids 1 to 5 are the sample rows, 6 and 7 the added ones.
    QTest::newRow("chinese") << "Name"
                             << "张" << QList<int>{1};
    QTest::newRow("a quote") << "Name"
                             << "'" << QList<int>{6};
    QTest::newRow("letter case ignored") << "Name"
                                         << "o'b" << QList<int>{6};
    QTest::newRow("percent is no wildcard") << "Dept"
                                            << "%" << QList<int>{6};
    QTest::newRow("underscore is no wildcard") << "Name"
                                               << "_" << QList<int>{7};
    // As a like pattern 1_0 would match the 100 in 100_%; taken literally it matches nothing.
    QTest::newRow("no match across a wildcard") << "Name"
                                                << "1_0" << QList<int>{};
    // Codes are matched as text, so 00 finds only 001, 003 and 007 of the seven codes.
    QTest::newRow("leading zeros") << "Code"
                                   << "00" << QList<int>{1, 3, 5};
    QTest::newRow("empty shows all") << "Name"
                                     << "" << QList<int>{1, 2, 3, 4, 5, 6, 7};
}

void tst_Filter::keywordIsMatchedLiterally()
{
    QFETCH(QString, field);
    QFETCH(QString, keyword);
    QFETCH(QList<int>, ids);
    TDataSet *set = m_set->DataSet();
    // Filtering again starts from every row, not from the last filter's.
    set->SetFilter(QStringLiteral("Name"), QStringLiteral("李"));
    set->SetFilter(field, keyword);
    QCOMPARE(shownIds(set), ids);
    // An empty keyword leaves the set unfiltered, and UnfilteredCount counts all seven either way.
    QCOMPARE(set->Filtered(), !keyword.isEmpty());
    QCOMPARE(set->UnfilteredCount(), 7);
}

void tst_Filter::editsAppendsAndSortsWhileFiltered()
{
    TDataSet *set = m_set->DataSet();
    DataSetSort::ApplySort(set, QStringLiteral("Name"));
    set->SetFilter(QStringLiteral("Dept"), QStringLiteral("销售"));
    // Sorted by Name, the three 销售 rows show as Ids 5, 3, 1.
    QCOMPARE(shownIds(set), (QList<int>{5, 3, 1}));
    // The filter leaves the sort as it was.
    QCOMPARE(DataSetSort::CurrentSort(set), QStringLiteral("Name"));

    // A row changed or added while filtered stays in view until the next filter.
    set->SetCurrentRow(0);
    // Id 5 no longer matches once its department changes, yet stays shown, and the appended Id 8
    // shows after it.
    set->Edit();
    m_set->Dept->SetValue(QStringLiteral("财务部"));
    set->Post();
    m_set->add(
        8, QStringLiteral("050"), QStringLiteral("钱八"), QStringLiteral("财务部"), 1, 1, QDate());
    QCOMPARE(shownIds(set), (QList<int>{5, 3, 1, 8}));
    QCOMPARE(set->UnfilteredCount(), 8);
    // Delete removes the current row, bringing the whole set back to seven rows.
    set->Delete();
    QCOMPARE(set->UnfilteredCount(), 7);

    // Sorting sorts the hidden rows too, so ending the filter keeps the order.
    DataSetSort::ApplySort(set, QStringLiteral("Code DESC"));
    // Descending codes put Id 1 first, the reverse of the Name order above.
    QCOMPARE(shownIds(set), (QList<int>{1, 3, 5}));
    set->ClearFilter();
    QCOMPARE(columnTexts(set, QStringLiteral("Code")),
        (QStringList{"041", "040", "020", "012", "007", "003", "001"}));

    // Filtering again sees the edit; closing the set ends the filter.
    set->SetFilter(QStringLiteral("Dept"), QStringLiteral("销售"));
    // Id 5 now belongs to 财务部, so the new filter drops it.
    QCOMPARE(shownIds(set), (QList<int>{1, 3}));
    set->Close();
    QVERIFY(!set->Filtered());
}

void tst_Filter::locateShowsAHiddenRowRatherThanLoseIt()
{
    TDataSet *set = m_set->DataSet();
    set->SetFilter(QStringLiteral("Name"), QStringLiteral("张"));
    // Locate finds Id 4 though the filter hides it, shows it and makes it current.
    QVERIFY(set->Locate(QStringLiteral("Id"), 4));
    QCOMPARE(m_set->Name->AsString(), QStringLiteral("赵六"));
    QCOMPARE(shownIds(set), (QList<int>{1, 4}));

    // A save that finds its row edits it instead of appending a second copy.
    set->Edit();
    m_set->Salary->SetValue(100);
    set->Post();
    set->ClearFilter();
    // Seven distinct Ids after Post show the row was changed in place.
    QCOMPARE(shownIds(set), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    // An Id not in the set gives false.
    QVERIFY(!set->Locate(QStringLiteral("Id"), 99));
}

void tst_Filter::dialogListsVisibleTextColumns()
{
    TFltrDlgFrm frm(nullptr, m_set->DataSet());
    QStringList captions;
    for (int i = 0; i < frm.ListBox1->count(); ++i)
        captions << frm.ListBox1->item(i)->text();
    // Numbers, dates, the memo and the hidden key are not offered.
    QCOMPARE(captions, (QStringList{"编号", "姓名", "部门"}));
    // With no field chosen the button is disabled and its handler stays on page 0.
    QVERIFY(!frm.Button1->isEnabled());
    frm.Button1Click();
    QCOMPARE(frm.Pages1->currentIndex(), 0);
    frm.ListBox1->setCurrentRow(1);
    QVERIFY(frm.Button1->isEnabled());
    QCOMPARE(frm.ChosenField(), QStringLiteral("Name"));
    QCOMPARE(frm.windowTitle(), QStringLiteral("过滤"));

    // A set with just a number and a hidden text field offers nothing to filter on.
    TQmClientDataSet numbers;
    numbers.AddField(FieldKind::Integer, QStringLiteral("Age"));
    numbers.AddField(FieldKind::WideString, QStringLiteral("Hidden"), false);
    numbers.CreateDataSet();
    TFltrDlgFrm empty(nullptr, numbers.DataSet());
    QCOMPARE(empty.ListBox1->count(), 0);
    QVERIFY(!empty.Button1->isEnabled());
}

void tst_Filter::gridFiltersAndShowsAllAgain()
{
    TqmGridcx grid;
    grid.SetDataSet(m_set->DataSet());
    auto *bar = grid.findChild<TFilterBar *>(QStringLiteral("FilterBar1"));
    QVERIFY(bar);
    // The bar stays hidden until a filter is on.
    QVERIFY(bar->isHidden());

    SetModalRunner([](QDialog &dialog) { return filterBy(dialog, QStringLiteral("姓名"), "'"); });
    grid.ActionFilter->trigger();
    QCOMPARE(grid.RowCount(), 1);
    QVERIFY(!bar->isHidden());
    // The bar names the field's caption and keyword and gives shown against total rows, 1 / 7.
    QCOMPARE(bar->lblFilter1->text(),
        QStringLiteral("已过滤: 只显示“姓名”中含有“'”的记录, 共 1 / 7 条"));
    // Show all ends the filter and hides the bar.
    bar->btnShowAll1->click();
    QCOMPARE(grid.RowCount(), 7);
    QVERIFY(bar->isHidden());

    // Enter in the keyword box confirms; an empty keyword shows every row.
    SetModalRunner(
        [](QDialog &dialog) { return filterBy(dialog, QStringLiteral("部门"), "财务", true); });
    grid.FilterClick();
    QCOMPARE(grid.RowCount(), 2);
    SetModalRunner([](QDialog &dialog) { return filterBy(dialog, QStringLiteral("部门"), ""); });
    grid.FilterClick();
    // An empty keyword clears the filter rather than filtering on nothing, and none of these steps
    // shows a message.
    QCOMPARE(grid.RowCount(), 7);
    QVERIFY(!m_set->DataSet()->Filtered());
    QVERIFY(m_prompter->shown().isEmpty());
}

QTEST_MAIN(tst_Filter)
#include "tst_filter.moc"
