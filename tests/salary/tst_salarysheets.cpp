#include <QtTest>
class tst_SalarySheets : public QObject
{
    Q_OBJECT
};
QTEST_MAIN(tst_SalarySheets)
#include "tst_salarysheets.moc"
