#pragma once

#include "GzDbs.h"
#include "aDlg.h"

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TqmGridcx;

// Called with the chosen month; true closes the chooser.
using TMonthChosenHandler = std::function<bool(const TYearMonth &ym)>;

// The month chooser "打开": the salary months, newest first, in a grid; "打开"
// or a double-click hands the current month to the callback.
class TgzMonthOpenFrm : public TaDlgBase
{
    Q_OBJECT
public:
    explicit TgzMonthOpenFrm(QWidget *parent = nullptr);
    ~TgzMonthOpenFrm() override;

    // Opens on ym (the newest month when ym is not there); on OK, ym holds the
    // chosen month. Returns whether the chooser closed with OK.
    static bool ChooseMonth(
        TYearMonth &ym, TMonthChosenHandler OnMonthChosen, QWidget *parent = nullptr);

    void Button1Click();

    TgzMonthSet &Months() const { return *m_months; }

    QLabel *Label1;
    TqmGridcx *Grid1;
    QPushButton *Button1;
    QPushButton *Button2;

private:
    std::unique_ptr<TgzMonthSet> m_months;
    TMonthChosenHandler m_onMonthChosen;
};
