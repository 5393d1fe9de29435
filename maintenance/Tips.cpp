/*
 * Shows the daily tip dialog. The tips are the lines of a shared text file, and the Previous and
 * Next buttons step through them with wrap-around from a random start. The checkbox mirrors the
 * DailyTipPrompt setting, which also decides whether ShowTipsAtStartup opens the dialog at all. A
 * click stores the new state at once, and the box reverts if storing fails. The second constructor
 * takes the tips directly instead of reading the file.
 */
#include "Tips.h"

#include "Locations.h"
#include "Pub.h"
#include "a.h"
#include "qmProj.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStyle>
#include <QTextStream>
#include <QVBoxLayout>

TTipsFrm::TTipsFrm(QWidget *parent)
    : TTipsFrm(LoadTips(TipsFile()), parent)
{ }

TTipsFrm::TTipsFrm(const QStringList &tips, QWidget *parent)
    : TAInfoDlgFrm(parent)
    , Label1(new QLabel(QStringLiteral("您知道吗？"), ClientArea()))
    , Image1(new QLabel(ClientArea()))
    , Memo1(new QPlainTextEdit(ClientArea()))
    , CheckBox1(new QCheckBox(QStringLiteral("启动时显示每日一贴"), this))
    , Button1(new QPushButton(QStringLiteral("前一贴"), this))
    , Button2(new QPushButton(QStringLiteral("后一贴"), this))
    , m_tips(tips)
{
    setObjectName(QStringLiteral("TipsFrm"));
    setWindowTitle(QStringLiteral("每日一贴"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Image1->setObjectName(QStringLiteral("Image1"));
    Memo1->setObjectName(QStringLiteral("Memo1"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));

    QFont title = Label1->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.4);
    Label1->setFont(title);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setMinimumSize(360, 160);
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);

    auto *text = new QVBoxLayout;
    text->addWidget(Label1);
    text->addWidget(Memo1, 1);
    auto *client = new QHBoxLayout(ClientArea());
    client->addWidget(Image1);
    client->addLayout(text, 1);
    // The checkbox goes first in the row; the two tip buttons go before CloseBtn1, in the order
    // Previous, Next.
    ButtonRow()->insertWidget(0, CheckBox1);
    ButtonRow()->insertWidget(ButtonRow()->indexOf(CloseBtn1), Button1);
    ButtonRow()->insertWidget(ButtonRow()->indexOf(CloseBtn1), Button2);

    {
        // What the database says, not what the box would say by default.
        const QSignalBlocker blocker(CheckBox1);
        RunUserAction([this] { CheckBox1->setChecked(TheSettings->DailyTipPrompt()); });
    }
    connect(CheckBox1, &QCheckBox::clicked, this, &TTipsFrm::checkBox1Click);
    connect(Button1, &QPushButton::clicked, this, &TTipsFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TTipsFrm::Button2Click);

    // With no tips both buttons are disabled, since ShowTip would do nothing anyway.
    Button1->setEnabled(!m_tips.isEmpty());
    Button2->setEnabled(!m_tips.isEmpty());
    ShowRandomTip();
}

void TTipsFrm::ShowRandomTip()
{
    if (m_tips.isEmpty()) {
        // -1 marks that no tip is shown; ShowTip never runs with an empty list, so this value is
        // never used as an index.
        m_current = -1;
        Memo1->setPlainText(
            QStringLiteral("\n\n暂时没有可以显示的小贴士: 程序目录中的 %1 不存在或没有内容.")
                .arg(QDir::toNativeSeparators(TipsFile())));
        return;
    }
    // bounded(n) returns 0 to n-1, so the first tip is always a valid index.
    ShowTip(static_cast<int>(QRandomGenerator::global()->bounded(m_tips.size())));
}

void TTipsFrm::ShowTip(int index)
{
    if (m_tips.isEmpty())
        return;
    const int count = static_cast<int>(m_tips.size());
    // Wraps any index into 0 to count-1, negatives included: with 5 tips, Previous from 0 gives
    // ((-1 % 5) + 5) % 5 = 4, and Next from 4 gives 5 % 5 = 0.
    m_current = ((index % count) + count) % count;
    Memo1->setPlainText(QStringLiteral("\n\n") + m_tips.at(m_current));
}

void TTipsFrm::Button1Click()
{
    ShowTip(m_current - 1);
}

void TTipsFrm::Button2Click()
{
    ShowTip(m_current + 1);
}

void TTipsFrm::checkBox1Click(bool checked)
{
    // RunUserAction reports whether the setting was written; on false the box goes back to its old
    // state with signals blocked.
    const bool stored = RunUserAction([checked] { TheSettings->SetDailyTipPrompt(checked); });
    if (!stored) {
        const QSignalBlocker blocker(CheckBox1);
        CheckBox1->setChecked(!checked);
    }
}

QString TTipsFrm::TipsFile()
{
    return Locations::SharedFile(QStringLiteral("tips.txt"));
}

QStringList TTipsFrm::LoadTips(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields no tips rather than an error.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    // Reads the file as UTF-8, whatever the system locale is.
    in.setEncoding(QStringConverter::Utf8);
    QStringList tips;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Trimmed lines that are empty or start with # are skipped; every other line is one tip.
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            tips << line;
    }
    return tips;
}

void TTipsFrm::Execute(QWidget *parent)
{
    TTipsFrm form(parent);
    RunModal(form);
}

void ShowTipsAtStartup(QWidget *parent)
{
    // Reads the same setting the checkbox stores at once, so unticking it stops the dialog from
    // opening at the next start.
    if (TheSettings->DailyTipPrompt())
        TTipsFrm::Execute(parent);
}
