#pragma once

#include "GridExport.h"
#include "aDlg.h"

#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class TDataSet;

// The export wizard: on the first page the user picks the columns to write
// and their order, on the second the format and the file; "确定" checks the
// choices, writes the file and offers to open it. It exports the rows of
// one open data set, in its present order and filter, without moving its
// cursor; it does not own the set.
class TDataExporterFrm : public TaDlgBase
{
    Q_OBJECT
public:
    enum Format { Text = 0, Spreadsheet = 1, WebPage = 2, Csv = 3 };

    TDataExporterFrm(QWidget *parent, TDataSet *set);

    QStackedWidget *PageControl1;
    // Page 1: available and chosen columns (items carry the field's index).
    QListWidget *ListBox1;
    QListWidget *ListBox2;
    QPushButton *AddBtn1;
    QPushButton *RemoveBtn1;
    QPushButton *upBtn1;
    QPushButton *downBtn1;
    // Page 2: format and file.
    QGroupBox *RadioGroup1;
    QLineEdit *edtFileName1;
    QPushButton *Button2;
    // Under the pages.
    QPushButton *Button1;
    QPushButton *Button6;
    QPushButton *PriBtn1;
    QPushButton *NxtBtn1;

    void AddBtn1Click();
    void RemoveBtn1Click();
    void upBtn1Click();
    void downBtn1Click();
    // The chosen columns as text, one caption per line; setting moves each
    // caption found among the available columns over, in the text's order.
    QString ChosenColumns() const;
    void SetChosenColumns(const QString &text);
    // The same by field names (what a grid shows).
    void SetChosenFields(const QStringList &fieldNames);

    // The format's index, -1 while none is chosen.
    int FormatIndex() const;
    void SetFormatIndex(int index);
    static QString DefaultExt(int format);
    static QString FileFilter(int format);

    // "浏览...": the save dialog for the chosen format.
    void Button2Click();
    // "下一步" / "确定" on the last page.
    void NxtBtn1Click();
    void PriBtn1Click();
    int PageIndex() const;

    // The chosen columns as an export writes them.
    TExportColumns Columns() const;
    // The writers behind the formats; QmError when the file cannot be written.
    bool WriteDelimited(const QString &path, QChar separator, TExportProgress *progress = nullptr);
    bool WriteHtmlTable(const QString &path, TExportProgress *progress = nullptr);

private:
    void RadioGroup1Click();
    void showPage(int index);
    void updateButtons();
    void moveItem(QListWidget *from, QListWidget *to, bool byButton);
    // The close checks, the write and the question; true when the wizard may close.
    bool exportFile();

    TDataSet *m_set;
    QButtonGroup *m_formats;
};
