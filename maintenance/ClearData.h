#pragma once

#include "aDlg.h"

#include <QStringList>

class QCheckBox;
class QLineEdit;
class QRadioButton;

// What a data clearing empties.
enum class TClearScope {
    // Every event record and salary month; employees and departments stay.
    Details,
    // Also the employees with everything kept about them, and the
    // department tree.
    Everything,
};

// Empties the chosen scope in one transaction on the connected database:
// every table or none. Clearing everything also empties the employees'
// relations, work and education history (new employees take the freed ids
// and would inherit them) and drops the operators' visibility lines and
// salary department rows, whose department codes will be given again.
// Returns the operators who were restricted to some departments and, with
// no line left, now see every department until they are given new ones.
QStringList ClearUserData(TClearScope scope);

// The dialog "数据清理": the scope (RadioButton1 details, RadioButton2
// everything; neither chosen at first), a backup first (CheckBox1, ticked)
// and the word "清除" typed in edtConfirm1. OK asks once more, backs up,
// clears, and closes; the caller then restarts the program.
class TClearDataFrm : public TADlgFrm
{
    Q_OBJECT
public:
    explicit TClearDataFrm(QWidget *parent = nullptr);

    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QCheckBox *CheckBox1;
    QLineEdit *edtConfirm1;

    // The backup written before the clearing (empty without one).
    QString BackupFile() const { return m_backupFile; }
    // The operators whose department restriction the clearing lifted.
    QStringList Unrestricted() const { return m_unrestricted; }

protected:
    void OkBtn1Click() override;

private:
    // False when the backup was not written (and nothing may be cleared).
    bool backupFirst();

    QString m_backupFile;
    QStringList m_unrestricted;
};

// The data-clearing command (right 0 is the caller's): the dialog, and after
// a clearing the restart, with no automatic backup of the emptied data.
void ClearData(QWidget *parent = nullptr);
