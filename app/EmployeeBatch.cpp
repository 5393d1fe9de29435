/*
 * Builds the batch-update handler for the employee list. A field's name decides, through partOf,
 * whether the column may be changed and which of three save routines stores a row. Each BatchProc
 * call reads the employee, requires a name and a code, and saves the matching part. When that
 * succeeds, it writes the stored employee back into the list's row. The lambdas hold set by
 * reference, so the set must outlive the handler.
 */
#include "EmployeeBatch.h"

#include "EmployeeSet.h"
#include "Error.h"
#include "FieldLabels.h"
#include "Operator.h"

#include <QStringList>

namespace {

enum class SavePart { None, Employee, Other, Salary };

// Matching ignores case, so "name" and "NAME" both fall in the employee part. A name found in no
// list gives None, which CanModify turns into a read-only column.
SavePart partOf(const QString &field)
{
    static const QStringList employee{QStringLiteral("Name"), QStringLiteral("NickName"),
        QStringLiteral("Sex"), QStringLiteral("BirthPlace"), QStringLiteral("Birthday"),
        QStringLiteral("Native"), QStringLiteral("Hukou"), QStringLiteral("Address"),
        QStringLiteral("Milivice"), QStringLiteral("IsMry"), QStringLiteral("Stature"),
        QStringLiteral("Bloodtype"), QStringLiteral("Religion"), QStringLiteral("Folk"),
        QStringLiteral("Diploma"), QStringLiteral("Degree"), QStringLiteral("Party"),
        QStringLiteral("JobTitle"), QStringLiteral("IdCode"), QStringLiteral("Tel"),
        QStringLiteral("School"), QStringLiteral("GraduateDate"), QStringLiteral("Specialty"),
        QStringLiteral("Code"), QStringLiteral("Joindate"), QStringLiteral("EmployType"),
        QStringLiteral("ComeFrom")};
    static const QStringList salary{QStringLiteral("BankId"), QStringLiteral("Gangchi"),
        QStringLiteral("GangchiBZ"), QStringLiteral("Jineng"), QStringLiteral("JinengBZ")};
    if (employee.contains(field, Qt::CaseInsensitive))
        return SavePart::Employee;
    if (salary.contains(field, Qt::CaseInsensitive))
        return SavePart::Salary;
    // Built once on first use: S1 to S12 followed by F1, D1, F2, D2, F3, D3, eighteen names in
    // all.
    static const QStringList other = [] {
        QStringList names;
        for (int i = 1; i <= 12; ++i)
            names << QStringLiteral("S%1").arg(i);
        for (int i = 1; i <= 3; ++i)
            names << QStringLiteral("F%1").arg(i) << QStringLiteral("D%1").arg(i);
        return names;
    }();
    return other.contains(field, Qt::CaseInsensitive) ? SavePart::Other : SavePart::None;
}

} // namespace

TBatchHandler EmployeeBatchHandler(TEmployeeSet &set)
{
    TBatchHandler handler;
    handler.CheckRight = [] {
        TheOperator->CheckRight(9);
    };
    handler.CanModify = [](const TField &field) {
        return partOf(field.FieldName()) != SavePart::None;
    };
    handler.RowName = [&set](int row) {
        const TDataSet &rows = *set.Query();
        return rows.DisplayTextAt(row, rows.FieldByName(QStringLiteral("Name"))->Index());
    };
    handler.BatchProc = [&set](const TField &field) {
        REmployee employee = set.ReadEmployee();
        if (employee.Name.trimmed().isEmpty())
            throw QmError(QStringLiteral("对不起,姓名必须填写."));
        if (employee.Code.trimmed().isEmpty())
            throw QmError(QStringLiteral("对不起, %1必须填写.").arg(FieldLabels.Code));
        // A field in no part leaves stored false, so BatchProc reports failure without saving
        // anything.
        bool stored = false;
        switch (partOf(field.FieldName())) {
        case SavePart::Employee:
            stored = TEmployeeSet::SaveWithJoin(employee);
            break;
        case SavePart::Other:
            stored = TEmployeeSet::SaveOtherFields(employee);
            break;
        case SavePart::Salary:
            stored = TEmployeeSet::SaveSalaryInfo(employee);
            break;
        case SavePart::None:
            break;
        }
        // Failure returns before Edit, so the row keeps the values it showed.
        if (!stored)
            return false;
        // The ages follow the dates, and the row shows what was stored.
        TDataSet &rows = *set.Query();
        rows.Edit();
        set.WriteRow(employee);
        rows.Post();
        return true;
    };
    return handler;
}
