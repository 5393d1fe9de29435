// Writes the employee import template ("employee.xlsx"): the captions of the
// importable fields as the header row and one example row. The build runs
// it into the output's db/ folder, so the workbook ships with the program
// without a binary file in the repository.
#include "EmployeeImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: qmtemplate FILE.xlsx\n");
        return 2;
    }
    const QString path = args[1];
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    if (!TEmployeeImport::WriteTemplate(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
