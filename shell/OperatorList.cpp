/*
 * Shows the operators as a list of login ids and lets the user add one, edit the selected one, or
 * delete it. The constructor fills the list from an operator set (m_set) that it loads once, and
 * it reuses a single editor window (m_editor) for both adding and editing. Every button and the
 * double-click go through RunUserAction, so an error ends only that action. Adding and editing
 * reopen the editor, with the input kept, until the set takes the change or the user cancels.
 * EditOperators checks a right and then shows the list modally.
 */
#include "OperatorList.h"

#include "Error.h"
#include "Operator.h"
#include "OperatorEditor.h"
#include "Pub.h"
#include "Utils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TOperatorsFrm::TOperatorsFrm(QWidget *parent)
    : TAInfoDlgFrm(parent)
    , ListView1(new QListWidget(this))
    , btnAdd1(new QPushButton(QStringLiteral("添加"), this))
    , btnProp1(new QPushButton(QStringLiteral("属性"), this))
    , btnDelete1(new QPushButton(QStringLiteral("删除"), this))
    , m_set(std::make_unique<TOperatorSet>())
    , m_editor(new TOperatorEditorFrm(this))
{
    setObjectName(QStringLiteral("OperatorsFrm"));
    setWindowTitle(QStringLiteral("操作员及权限"));
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setIconSize(QSize(32, 32));
    ListView1->setResizeMode(QListView::Adjust);
    ListView1->setMovement(QListView::Static);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    btnAdd1->setObjectName(QStringLiteral("btnAdd1"));
    btnProp1->setObjectName(QStringLiteral("btnProp1"));
    btnDelete1->setObjectName(QStringLiteral("btnDelete1"));
    // None of the three buttons may become the one that Enter presses just because it has focus.
    for (QPushButton *button : {btnAdd1, btnProp1, btnDelete1})
        button->setAutoDefault(false);

    auto *side = new QVBoxLayout;
    side->addWidget(btnAdd1);
    side->addWidget(btnProp1);
    side->addWidget(btnDelete1);
    side->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(ListView1, 1);
    body->addLayout(side);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("用户列表"), this));
    layout->addLayout(body);

    // UserIdField follows the current row, so each step of the loop reads the id of the row it has
    // just moved to.
    TDataSet *rows = m_set->DataSet();
    for (rows->First(); !rows->Eof(); rows->Next())
        addItem(m_set->UserIdField->AsString());
    // Nothing is selected yet, so this disables the properties and delete buttons before the
    // signals are connected.
    selectionChanged();

    connect(ListView1, &QListWidget::itemSelectionChanged, this, &TOperatorsFrm::selectionChanged);
    // A double-click takes the same path as the properties button.
    connect(ListView1, &QListWidget::itemDoubleClicked, this,
        [this] { RunUserAction([this] { btnProp1Click(); }); });
    connect(btnAdd1, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { btnAdd1Click(); }); });
    connect(btnProp1, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { btnProp1Click(); }); });
    connect(btnDelete1, &QPushButton::clicked, this,
        [this] { RunUserAction([this] { btnDelete1Click(); }); });
    resize(480, 360);
}

TOperatorsFrm::~TOperatorsFrm() = default;

QListWidgetItem *TOperatorsFrm::addItem(const QString &loginId)
{
    // The themed icon is used where the platform's theme has one; otherwise the style's standard
    // icon is shown.
    const QIcon icon = QIcon::fromTheme(
        QStringLiteral("user-identity"), style()->standardIcon(QStyle::SP_DirHomeIcon));
    // Passing ListView1 to the constructor appends the item at the end of the list, and the list
    // owns the item from then on.
    return new QListWidgetItem(icon, loginId, ListView1);
}

QListWidgetItem *TOperatorsFrm::selectedItem() const
{
    const QList<QListWidgetItem *> items = ListView1->selectedItems();
    // The list allows a single selection only, so the first selected item is the only one.
    return items.isEmpty() ? nullptr : items.first();
}

void TOperatorsFrm::selectionChanged()
{
    const bool selected = selectedItem() != nullptr;
    btnProp1->setEnabled(selected);
    btnDelete1->setEnabled(selected);
}

void TOperatorsFrm::btnProp1Click()
{
    QListWidgetItem *item = selectedItem();
    // LocateOperator makes the matching row current, so the field reads below come from this
    // operator. When the login is not found, no window opens.
    if (!item || !m_set->LocateOperator(item->text()))
        return;
    m_editor->SetOperator(m_set->UserIdField->AsString(), m_set->NameField->AsString(),
        m_set->ContactField->AsString(), m_set->NoteField->AsString(),
        m_set->RightsField->AsString());
    // The stored rights are loaded apart from the row. Only the first entry's EmpRight is used,
    // and no entries gives a default RDeptRit.
    const ROperatorRights stored = LoadOperatorRight(m_set->UserIdField->AsString());
    m_editor->SetDeptRights(stored.isEmpty() ? RDeptRit{} : stored.first().EmpRight);
    // After a failed update the same editor reopens with what was typed, so the user can correct
    // it. A cancel leaves the set as it was.
    for (;;) {
        if (RunModal(*m_editor) != QDialog::Accepted)
            return;
        try {
            m_set->UpdateOperator(m_editor->LoginId(), m_editor->Password(),
                m_editor->RightsValue(), m_editor->Note(), m_editor->Contact(),
                m_editor->OperatorName(), m_editor->DeptRights());
            return;
        } catch (const QmError &e) {
            ShowInfo(e.message());
        }
    }
}

void TOperatorsFrm::btnAdd1Click()
{
    // The editor is cleared only once, before the loop, so a retry after a refused add keeps the
    // input.
    m_editor->Clear();
    for (;;) {
        if (RunModal(*m_editor) != QDialog::Accepted)
            return;
        try {
            m_set->AddOperator(m_editor->LoginId(), m_editor->Password(), m_editor->RightsValue(),
                m_editor->Note(), m_editor->Contact(), m_editor->OperatorName(),
                m_editor->DeptRights());
            break;
        } catch (const QmError &e) {
            ShowInfo(e.message());
        }
    }
    // The item is added only after AddOperator has succeeded. Making it current selects it, which
    // enables the properties and delete buttons.
    QListWidgetItem *item = addItem(m_editor->LoginId());
    ListView1->setCurrentItem(item);
}

void TOperatorsFrm::btnDelete1Click()
{
    QListWidgetItem *item = selectedItem();
    if (!item)
        return;
    // Refused before the question, so nobody confirms a delete that cannot be.
    try {
        TOperatorSet::CheckDeletable(item->text());
    } catch (const QmError &e) {
        ShowInfo(e.message());
        return;
    }
    if (!ConfirmDelete(item->text()))
        return;
    try {
        // If the delete is refused, the item stays in the list.
        m_set->DeleteOperator(item->text());
    } catch (const QmError &e) {
        ShowInfo(e.message());
        return;
    }
    // Deleting the item removes it from the list widget. The buttons are then re-evaluated,
    // because no item is selected any more.
    delete item;
    selectionChanged();
}

void EditOperators(QWidget *parent)
{
    // The right is checked before the form exists, and the form's constructor already reads every
    // operator.
    TheOperator->CheckRight(100001);
    // Without a parent the active window is used. The form lives on the stack and is gone when the
    // modal run ends.
    TOperatorsFrm frm(parent ? parent : QApplication::activeWindow());
    RunModal(frm);
}
