#pragma once

#include "DataSet.h"
#include "EmployeeImport.h"
#include "SheetReader.h"
#include "aDlg.h"
#include "qmDBGrids.h"

#include <QHash>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QAction;
// The preview's grid: a value the last check refused shows red, with the
// reason as its tooltip, for as long as the cell holds that value.
class TImportPreviewGrid : public TqmDBGrid
{
    Q_OBJECT
public:
    explicit TImportPreviewGrid(QWidget *parent = nullptr);

    struct Refusal
    {
        QString Value;
        QString Reason;
    };
    // Refusals by the row's key (the value of the set's field keyField, the
    // worksheet row, which stays with the row when others are deleted) and
    // the field's index.
    void SetRefusals(int keyField, const QHash<QPair<int, int>, Refusal> &refusals);
    // Why the cell's value was refused; empty when it was not, or when it
    // was changed since.
    QString RefusalAt(int row, int field) const;

    void PrepareCell(TField *field, int row, QStyleOptionViewItem &option) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_keyField = -1;
    QHash<QPair<int, int>, Refusal> m_refusals;
};

// "导入": the four-page wizard that reads a worksheet of a workbook (.xlsx or
// .xls), matches its columns to the target's fields, shows the rows to
// import for correction and adds them, all or none. "检查" runs every check
// without writing and writes the workbook back with the refused cells marked.
// The target (what the rows become) is given by a subclass; the wizard owns
// the workbook reader, the source rows and the preview rows.
class TDataImporterFrm : public TaDlgBase
{
    Q_OBJECT
public:
    explicit TDataImporterFrm(QWidget *parent = nullptr);
    ~TDataImporterFrm() override;

    QStackedWidget *PageControl1;
    QPushButton *Button5;
    QPushButton *Button6;
    QPushButton *PriBtn1;
    QPushButton *NxtBtn1;
    QProgressBar *ProgressBar1;
    // Page 1
    QLineEdit *edtExcelFile1;
    QPushButton *Button1;
    QLineEdit *edtExample1;
    QPushButton *Button2;
    // Page 2
    QComboBox *cmbTables1;
    TqmDBGrid *SourceDBGrid1;
    // Page 3
    QTableWidget *ValueListEditor1;
    // Page 4
    TImportPreviewGrid *DBGrid1;
    QAction *N1;
    QAction *N2;
    QPushButton *CheckBtn1;
    QLabel *lblCheck1;

    int PageIndex() const;
    void NxtBtn1Click();
    void PriBtn1Click();
    void Button1Click();
    void Button2Click();
    void cmbTables1Select(int index);
    void N1Click();
    void N2Click();
    void CheckBtn1Click();

    // The steps run when a page is left forward; false keeps the page.
    bool OpenSource();
    void BuildMapping();
    void FillPreview();
    bool ImportRows();

    // The mapping editor's choice for each target field: a source column, or
    // -1 for none.
    QVector<int> Mapping() const;
    void SetMappingColumn(int field, int column);
    // The preview's rows as the target takes them.
    QVector<TImportRow> PreviewRows() const;
    const TSheet &Source() const { return m_sheet; }
    // The mapping the preview was filled with.
    const QVector<int> &PreviewMapping() const { return m_previewMapping; }
    // The last check of the preview's rows (filling it, "检查", an import
    // that failed); an import of rows unchanged since writes its values.
    const TImportCheck &LastCheck() const { return m_check; }

protected:
    // The target's fields: names and captions, in the mapping's order.
    virtual QStringList TargetNames() const = 0;
    virtual QStringList TargetCaptions() const = 0;
    virtual QVector<int> InitialMapping(const QStringList &titles) = 0;
    virtual void MappingChosen(const QVector<int> &mapping, const QStringList &titles) = 0;
    virtual QVector<TImportRow> RowsOf(const TSheet &sheet, const QVector<int> &mapping) = 0;
    virtual TImportCheck CheckRows(const QVector<TImportRow> &rows) = 0;
    // Writes every row or none, raising QmError; returns the rows written.
    // checked is the rows' last check, reused while they are unchanged.
    virtual int WriteRows(const QVector<TImportRow> &rows, const TImportCheck &checked,
        const TEmployeeImport::Progress &p)
        = 0;
    virtual bool WriteAnnotated(const QString &path, const QVector<TImportRow> &rows,
        const TImportCheck &check, QString *error)
        = 0;
    // The template workbook shown on the first page.
    virtual QString TemplatePath() const = 0;

    void reject() override;

private:
    void showPage(int index);
    // Keeps the check, shows its counts and marks the refused cells.
    void showCheck(const QVector<TImportRow> &rows, const TImportCheck &check);
    void closeSource();

    std::unique_ptr<TSheetReader> m_reader;
    TSheet m_sheet;
    QStringList m_titles;
    TDataSet *m_sourceSet;
    TDataSet *m_previewSet;
    // Per worksheet row, the fields whose number lost digits (TImportRow).
    QHash<int, QHash<int, QString>> m_lostDigits;
    QVector<int> m_previewMapping;
    TImportCheck m_check;
};
