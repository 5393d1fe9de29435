/*
 * Lets the user filter one data set by a text column and a keyword, and shows a strip while a
 * filter is on. The dialog's first page lists the visible string columns, each item holding its
 * field name under Qt::UserRole. The next button or a double-click moves to the keyword page, and
 * confirming passes the field and keyword to TDataSet::SetFilter. TFilterBar watches a set through
 * signal connections and shows or hides itself after each change, listing the filter, its column,
 * and the filtered and total counts.
 */
#include "FltrDlg.h"

#include "Buttons.h"
#include "DataSet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace { } // namespace

TFltrDlgFrm::TFltrDlgFrm(QWidget *parent, TDataSet *set)
    : TaDlgBase(parent, TFormPosition::OwnerCenter)
    , m_set(set)
{
    setObjectName(QStringLiteral("FltrDlgFrm"));
    setWindowTitle(QStringLiteral("过滤"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    Pages1 = new QStackedWidget(ClientArea());
    Pages1->setObjectName(QStringLiteral("Pages1"));

    auto *fieldPage = new QWidget(Pages1);
    fieldPage->setObjectName(QStringLiteral("Panel1"));
    ListBox1 = new QListWidget(fieldPage);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    auto *hint = new QLabel(QStringLiteral("双击选择快捷确认"), fieldPage);
    hint->setObjectName(QStringLiteral("lblHint1"));
    Button1 = NamedButton(fieldPage, "Button1", QStringLiteral("下一步"));
    Button2 = NamedButton(fieldPage, "Button2", QStringLiteral("取消"));
    auto *fieldButtons = new QHBoxLayout;
    fieldButtons->addWidget(hint, 1);
    fieldButtons->addWidget(Button1);
    fieldButtons->addWidget(Button2);
    auto *fieldLayout = new QVBoxLayout(fieldPage);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->addWidget(BoldTitle(fieldPage, QStringLiteral("请选择过滤项目")));
    fieldLayout->addWidget(ListBox1, 1);
    fieldLayout->addLayout(fieldButtons);

    auto *keywordPage = new QWidget(Pages1);
    keywordPage->setObjectName(QStringLiteral("Panel2"));
    Edit1 = new QLineEdit(keywordPage);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button3 = NamedButton(keywordPage, "Button3", QStringLiteral("确定"));
    Button4 = NamedButton(keywordPage, "Button4", QStringLiteral("取消"));
    auto *keywordButtons = new QHBoxLayout;
    keywordButtons->addStretch();
    keywordButtons->addWidget(Button3);
    keywordButtons->addWidget(Button4);
    auto *keywordLayout = new QVBoxLayout(keywordPage);
    keywordLayout->setContentsMargins(0, 0, 0, 0);
    keywordLayout->addWidget(BoldTitle(keywordPage, QStringLiteral("请输入关键字")));
    keywordLayout->addWidget(Edit1);
    auto *keywordHint = new QLabel(
        QStringLiteral("只显示该项目中含有关键字的记录; 关键字为空时显示全部记录."), keywordPage);
    keywordHint->setWordWrap(true);
    keywordLayout->addWidget(keywordHint);
    keywordLayout->addStretch();
    keywordLayout->addLayout(keywordButtons);

    Pages1->addWidget(fieldPage);
    Pages1->addWidget(keywordPage);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Pages1);
    ClientArea()->setFixedSize(300, 280);
    this->layout()->setSizeConstraint(QLayout::SetFixedSize);

    if (m_set) {
        for (int f = 0; f < m_set->FieldCount(); ++f) {
            const TField *field = m_set->Fields(f);
            // Only visible String and WideString fields are offered. A set with none leaves the
            // list empty and the next button disabled.
            const bool text
                = field->Kind() == FieldKind::String || field->Kind() == FieldKind::WideString;
            if (!text || !field->Visible())
                continue;
            auto *item = new QListWidgetItem(field->DisplayLabel(), ListBox1);
            // The item keeps the field name, which SetFilter takes; the caption is only for
            // display.
            item->setData(Qt::UserRole, field->FieldName());
            // Filtering again starts where the last filter was.
            if (field->FieldName() == m_set->FilterField())
                ListBox1->setCurrentItem(item);
        }
    }

    // currentRowChanged drives the next button, and a double-click runs the same Button1Click as
    // the button.
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TFltrDlgFrm::updateButtons);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TFltrDlgFrm::Button1Click);
    connect(Button1, &QPushButton::clicked, this, &TFltrDlgFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &TFltrDlgFrm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the keyword box confirms, like Button3.
    connect(Edit1, &QLineEdit::returnPressed, this, &TFltrDlgFrm::Button3Click);
    updateButtons();
}

QString TFltrDlgFrm::ChosenField() const
{
    const QListWidgetItem *item = ListBox1->currentItem();
    // A current item that is not selected counts as no choice, so the button and the double-click
    // agree with what the list shows.
    return item && item->isSelected() ? item->data(Qt::UserRole).toString() : QString();
}

void TFltrDlgFrm::updateButtons()
{
    Button1->setEnabled(!ChosenField().isEmpty());
}

void TFltrDlgFrm::Button1Click()
{
    // Guards the double-click path, which the disabled button does not cover.
    if (ChosenField().isEmpty())
        return;
    Pages1->setCurrentIndex(1);
    // Makes Enter on the keyword page confirm, instead of triggering a button on the hidden page.
    Button3->setDefault(true);
    Edit1->setFocus();
}

void TFltrDlgFrm::Button3Click()
{
    const QString field = ChosenField();
    if (!m_set || field.isEmpty())
        return;
    // The keyword is passed untrimmed; per the page hint, an empty one shows all records.
    m_set->SetFilter(field, Edit1->text());
    accept();
}

// ---------------------------------------------------------------- TFilterBar

TFilterBar::TFilterBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FilterBar1"));
    setAutoFillBackground(true);
    QPalette tint = palette();
    tint.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xC8));
    setPalette(tint);
    lblFilter1 = new QLabel(this);
    lblFilter1->setObjectName(QStringLiteral("lblFilter1"));
    // Plain text, so captions and keywords that contain markup are shown literally.
    lblFilter1->setTextFormat(Qt::PlainText);
    btnShowAll1 = new QToolButton(this);
    btnShowAll1->setObjectName(QStringLiteral("btnShowAll1"));
    btnShowAll1->setText(QStringLiteral("显示全部"));
    btnShowAll1->setAutoRaise(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->addWidget(lblFilter1, 1);
    layout->addWidget(btnShowAll1);
    connect(btnShowAll1, &QToolButton::clicked, this, [this] {
        if (m_set)
            m_set->ClearFilter();
    });
    // Stays hidden until refresh finds the set filtered.
    hide();
}

void TFilterBar::SetDataSet(TDataSet *set)
{
    // Drops every connection from the old set to this bar before switching, so the old set no
    // longer refreshes it.
    if (m_set)
        disconnect(m_set, nullptr, this, nullptr);
    m_set = set;
    if (set) {
        // Each braced list must hold signal pointers of one type, so the four signals are grouped
        // in pairs. Any of the four refreshes the bar.
        for (auto signal : {&TDataSet::filterChanged, &TDataSet::dataReset})
            connect(set, signal, this, &TFilterBar::refresh);
        for (auto signal : {&TDataSet::rowInserted, &TDataSet::rowRemoved})
            connect(set, signal, this, &TFilterBar::refresh);
    }
    // Refreshes at once, so the bar matches a set that is already filtered, or hides for a null
    // set.
    refresh();
}

void TFilterBar::refresh()
{
    // m_set is a QPointer, so a deleted set reads as null and the bar hides.
    const bool filtered = m_set && m_set->Filtered();
    if (filtered) {
        const TField *field = m_set->FindField(m_set->FilterField());
        // The column is shown by its caption, or by its raw name when the set no longer has it.
        // For example, keeping 120 of 5000 rows reads "共 120 / 5000 条".
        lblFilter1->setText(
            QStringLiteral("已过滤: 只显示“%1”中含有“%2”的记录, 共 %3 / %4 条")
                .arg(field ? field->DisplayLabel() : m_set->FilterField(), m_set->FilterKeyword())
                .arg(m_set->RecordCount())
                .arg(m_set->UnfilteredCount()));
    }
    // When the set is not filtered, the label keeps its old text but the bar is hidden.
    setVisible(filtered);
}
