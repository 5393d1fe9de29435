/*
 * A stay-on-top employee search window. A keyword search or the advanced find dialog fills the
 * window's own employee set, which the grid shows. "确定" or a double click hands the current record
 * to the handler bound with SetHandler. PickEmployee builds the window, binds the handler and runs
 * the first search before showing it, and the window deletes itself when closed. The "新建" opener
 * is one static shared by every picker, and a picker reads it when the picker is built and again
 * when "新建" is clicked.
 */
#include "EmpPick.h"

#include "Buttons.h"
#include "EmpFind.h"
#include "EmployeeWhere.h"
#include "Error.h"
#include "Pub.h"
#include "Utils.h"
#include "qmCtrls.h"
#include "qmDBGrids.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Created on first use and shared by all pickers; a picker built before SetProfileOpener is called
// starts with "新建" disabled.
TEmpPickFrm::TProfileOpener &profileOpener()
{
    static TEmpPickFrm::TProfileOpener opener;
    return opener;
}

} // namespace

TEmpPickFrm::TEmpPickFrm(QWidget *parent)
    : TaFrm(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_where(std::make_unique<TEmployeeWhere>())
    , m_set(std::make_unique<TEmployeeSet>())
{
    setObjectName(S("EmpPickFrm"));
    setWindowTitle(S("职员查找"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 420);

    Edit1 = new TqmEdit(this);
    Edit1->setObjectName(S("Edit1"));
    Edit1->SetTabOnEnter(false);
    Button1 = NamedButton(this, "Button1", "查找");
    Button6 = NamedButton(this, "Button6", "高级");
    DBGrid1 = new TqmDBGrid(this);
    DBGrid1->setObjectName(S("DBGrid1"));
    DBGrid1->SetReadOnly(true);
    // Whole rows are selected, one at a time, so a pick points at a single employee.
    DBGrid1->TableView()->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->TableView()->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->SetDataSet(m_set->Query());
    DBGrid1->SetLayoutId(2);
    Button3 = NamedButton(this, "Button3", "新建");
    btnOk1 = NamedButton(this, "btnOk1", "确定");
    Button2 = NamedButton(this, "Button2", "取消");
    // Stays disabled until SetHandler binds a non-empty handler.
    btnOk1->setEnabled(false);
    Button3->setEnabled(bool(profileOpener()));

    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(S("输入关键字"), this));
    search->addWidget(Edit1, 1);
    search->addWidget(Button1);
    search->addWidget(Button6);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button3);
    buttons->addStretch();
    buttons->addWidget(btnOk1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);

    // Searching, the advanced dialog, picking and "新建" all run through RunUserAction, and Enter in
    // the keyword box searches just as "查找" does.
    connect(Button1, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { Button1Click(); }); });
    connect(Edit1, &QLineEdit::returnPressed, this,
        [this] { RunUserAction([this] { Button1Click(); }); });
    connect(Button6, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { Button6Click(); }); });
    connect(
        btnOk1, &QPushButton::clicked, this, [this] { RunUserAction([this] { PickClick(); }); });
    connect(DBGrid1, &TqmGridBase::OnDblClick, this,
        [this] { RunUserAction([this] { PickClick(); }); });
    connect(Button3, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { Button3Click(); }); });
    // Because of WA_DeleteOnClose, cancelling also deletes the window.
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
}

TEmpPickFrm::~TEmpPickFrm()
{
    // The grid goes with the window's children, after the set; let it forget
    // the set first.
    DBGrid1->SetDataSet(nullptr);
}

void TEmpPickFrm::SetHandler(TEmpPickHandler handler, QObject *context)
{
    m_handler = std::move(handler);
    // Kept apart from m_context, so PickClick can tell a context that has been destroyed from no
    // context at all.
    m_hasContext = context != nullptr;
    m_context = context;
    // Destroying the context closes the picker, so no pick can reach it afterwards.
    if (context)
        connect(context, &QObject::destroyed, this, &QWidget::close);
    // An empty handler disables "确定" again.
    btnOk1->setEnabled(bool(m_handler));
}

void TEmpPickFrm::SetProfileOpener(TProfileOpener opener)
{
    profileOpener() = std::move(opener);
}

void TEmpPickFrm::Refresh()
{
    // The criteria are cleared on every search, so an earlier advanced search does not narrow a
    // keyword search; a blank keyword searches with the cleared criteria alone, and "  Li "
    // searches for "Li".
    m_where->Reset();
    const QString keyword = Edit1->text().trimmed();
    if (!keyword.isEmpty())
        m_where->KeywordFld->SetValue(keyword);
    BuildEmployeeQuery(*m_set, *m_where);
}

void TEmpPickFrm::Button1Click()
{
    Refresh();
}

void TEmpPickFrm::Button6Click()
{
    TEmpFindFrm form(this);
    // The find dialog queries this picker's own set, so the grid shows its result; no match gives
    // a notice and false.
    form.OnFind = [this](TEmployeeWhere &criteria) {
        if (BuildEmployeeQuery(*m_set, criteria) > 0)
            return true;
        prompter().message(MessageKind::Information, messageCaption(MessageKind::Information),
            S("\r\n没有找到相关记录.\t\t"), MessageButton::Ok, MessageButton::Ok);
        return false;
    };
    RunModal(form);
}

void TEmpPickFrm::PickClick()
{
    // With no handler or an empty result a pick does nothing.
    if (!m_handler || m_set->Query()->IsEmpty())
        return;
    if (m_hasContext && !m_context) {
        close();
        return;
    }
    // The handler may close this window (and so schedule its deletion) or
    // even delete its context; keep only what is needed on the stack.
    const QPointer<TEmpPickFrm> self(this);
    const TEmpPickHandler handler = m_handler;
    // A true result closes the picker, unless the handler has already destroyed it; a false result
    // keeps it open for another pick.
    if (handler(m_set->ReadEmployee()) && self)
        close();
}

void TEmpPickFrm::Button3Click()
{
    // Without an opener, "新建" does nothing.
    if (profileOpener())
        profileOpener()(GuardedEmployeeHooks(m_set.get(), this));
}

TEmpPickFrm *PickEmployee(int, TEmpPickHandler handler, QObject *context, QWidget *parent)
{
    auto *picker = new TEmpPickFrm(parent);
    picker->SetHandler(std::move(handler), context);
    // If the first search throws, for example on a database error, the window is deleted before it
    // is ever shown and the exception passes on, so a caller gets either a shown picker or the
    // exception.
    try {
        picker->Refresh();
    } catch (...) {
        delete picker;
        throw;
    }
    picker->show();
    return picker;
}
