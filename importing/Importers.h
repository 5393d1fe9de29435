#pragma once

#include "DataImporter.h"

// The importers of the program: the wizard with a target. Kept as its own
// level so that other targets can share what is common to importers.
class TImportersFrm : public TDataImporterFrm
{
    Q_OBJECT
public:
    explicit TImportersFrm(QWidget *parent = nullptr)
        : TDataImporterFrm(parent)
    { }
};

// The wizard adding employees (TEmployeeImport): the 55 employee fields, the
// mapping remembered in the settings, the template "employee.xlsx" beside
// the database scripts.
class TEmployeeImporterFrm : public TImportersFrm
{
    Q_OBJECT
public:
    explicit TEmployeeImporterFrm(QWidget *parent = nullptr);

    // "从Excel导入...": checks right 9, runs the wizard modally; true when
    // employees were added.
    static bool Execute(QWidget *owner);

protected:
    QStringList TargetNames() const override;
    QStringList TargetCaptions() const override;
    QVector<int> InitialMapping(const QStringList &titles) override;
    void MappingChosen(const QVector<int> &mapping, const QStringList &titles) override;
    QVector<TImportRow> RowsOf(const TSheet &sheet, const QVector<int> &mapping) override;
    TImportCheck CheckRows(const QVector<TImportRow> &rows) override;
    int WriteRows(const QVector<TImportRow> &rows, const TImportCheck &checked,
        const TEmployeeImport::Progress &p) override;
    bool WriteAnnotated(const QString &path, const QVector<TImportRow> &rows,
        const TImportCheck &check, QString *error) override;
    QString TemplatePath() const override;
};
