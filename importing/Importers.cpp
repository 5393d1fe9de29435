/*
 * Connects the generic import wizard's hooks to TEmployeeImport. The targets are the employee
 * fields' names and captions, the first mapping is built from the remembered settings lines, and
 * rows, checks, writes and the annotated workbook pass straight through. Right 9 is checked when
 * the wizard opens and again before rows are written.
 */
#include "Importers.h"

#include "Operator.h"
#include "Schema.h"

#include <QDir>
#include <QLineEdit>

TEmployeeImporterFrm::TEmployeeImporterFrm(QWidget *parent)
    : TImportersFrm(parent)
{
    // Shows where the template is expected, in the platform's own separators.
    edtExample1->setText(QDir::toNativeSeparators(TemplatePath()));
}

bool TEmployeeImporterFrm::Execute(QWidget *owner)
{
    TheOperator->CheckRight(9);
    TEmployeeImporterFrm wizard(owner);
    return RunModal(wizard) == QDialog::Accepted;
}

QStringList TEmployeeImporterFrm::TargetNames() const
{
    QStringList names;
    for (const TImportField &f : ImportFields())
        names << f.Name;
    return names;
}

QStringList TEmployeeImporterFrm::TargetCaptions() const
{
    QStringList captions;
    for (const TImportField &f : ImportFields())
        captions << f.Caption();
    return captions;
}

QVector<int> TEmployeeImporterFrm::InitialMapping(const QStringList &titles)
{
    // The remembered mapping is stored as newline-separated "Field=Title" lines, and splitting
    // gives back the list BuildMapping matches against this sheet's titles.
    return TEmployeeImport::BuildMapping(
        titles, TEmployeeImport::LoadRememberedMapping().split(QLatin1Char('\n')));
}

void TEmployeeImporterFrm::MappingChosen(const QVector<int> &mapping, const QStringList &titles)
{
    TEmployeeImport::RememberMapping(mapping, titles);
}

QVector<TImportRow> TEmployeeImporterFrm::RowsOf(const TSheet &sheet, const QVector<int> &mapping)
{
    return TEmployeeImport::RowsOf(sheet, mapping);
}

TImportCheck TEmployeeImporterFrm::CheckRows(const QVector<TImportRow> &rows)
{
    return TEmployeeImport::CheckRows(rows);
}

int TEmployeeImporterFrm::WriteRows(const QVector<TImportRow> &rows, const TImportCheck &checked,
    const TEmployeeImport::Progress &p)
{
    TheOperator->CheckRight(9);
    return TEmployeeImport::ImportRows(rows, checked, p);
}

bool TEmployeeImporterFrm::WriteAnnotated(
    const QString &path, const QVector<TImportRow> &rows, const TImportCheck &check, QString *error)
{
    // Uses the source sheet and mapping the wizard previewed, so the red marks land on the cells
    // the rows were read from.
    return TEmployeeImport::WriteAnnotated(path, Source(), rows, check, PreviewMapping(), error);
}

QString TEmployeeImporterFrm::TemplatePath() const
{
    return QDir(Schema::ScriptsFolder()).filePath(QStringLiteral("employee.xlsx"));
}
