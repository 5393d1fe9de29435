/*
 * Builds the company information dialog and carries texts between its seven editors and a
 * TCompany. The constructor hands each editor to LimitToColumn together with its column of the
 * Company table, then lays the editors out as labelled rows in the base dialog's client area.
 * ReadCompany fills the editors through SetLimitedText, and WriteCompany copies them back. Both
 * use the same pairing of editor and field, so a field added to one needs adding to the other.
 */
#include "CompanyInfo.h"

#include "ColumnLimit.h"
#include "Company.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Sets the object name and returns the same pointer, so a widget can be created and named inside a
// member initializer list.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// Every editor is created with the dialog as parent, so the dialog deletes them. They are named
// after the members they fill.
TCompanyInfoFrm::TCompanyInfoFrm(QWidget *parent)
    : TADlgFrm(parent)
    , EdtCompany1(named(new QLineEdit(this), "EdtCompany1"))
    , EdtLawMan1(named(new QLineEdit(this), "EdtLawMan1"))
    , EdtTel1(named(new QLineEdit(this), "EdtTel1"))
    , EdtFax1(named(new QLineEdit(this), "EdtFax1"))
    , EdtAddress1(named(new QLineEdit(this), "EdtAddress1"))
    , edtZip1(named(new QLineEdit(this), "edtZip1"))
    , MemIntrol1(named(new QPlainTextEdit(this), "MemIntrol1"))
{
    setObjectName(QStringLiteral("CompanyInfoFrm"));
    setWindowTitle(QStringLiteral("公司信息"));
    MemIntrol1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LimitToColumn(EdtCompany1, QStringLiteral("Company"), QStringLiteral("CompanyName"));
    LimitToColumn(EdtLawMan1, QStringLiteral("Company"), QStringLiteral("Manager"));
    LimitToColumn(EdtTel1, QStringLiteral("Company"), QStringLiteral("Tel"));
    LimitToColumn(EdtFax1, QStringLiteral("Company"), QStringLiteral("Fax"));
    LimitToColumn(EdtAddress1, QStringLiteral("Company"), QStringLiteral("Address"));
    LimitToColumn(edtZip1, QStringLiteral("Company"), QStringLiteral("Zip"));
    LimitToColumn(MemIntrol1, QStringLiteral("Company"), QStringLiteral("Profile"));

    // The layout is created without a parent; setLayout on the client area below takes ownership
    // of it.
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("企业名称"), EdtCompany1);
    form->addRow(QStringLiteral("负责人"), EdtLawMan1);
    form->addRow(QStringLiteral("联系电话"), EdtTel1);
    form->addRow(QStringLiteral("传真号码"), EdtFax1);
    form->addRow(QStringLiteral("地址"), EdtAddress1);
    form->addRow(QStringLiteral("邮编"), edtZip1);
    form->addRow(QStringLiteral("公司简介"), MemIntrol1);

    form->setContentsMargins(0, 0, 0, 0);
    ClientArea()->setLayout(form);
    OkBtn1->setText(QStringLiteral("确定"));
    resize(420, 360);
}

// Only the confirm button changes; the editors stay editable and keep showing everything.
void TCompanyInfoFrm::SetReadOnly(bool readOnly)
{
    OkBtn1->setEnabled(!readOnly);
}

void TCompanyInfoFrm::ReadCompany(const TCompany &company)
{
    SetLimitedText(EdtCompany1, company.CompanyName);
    SetLimitedText(EdtLawMan1, company.Manager);
    SetLimitedText(EdtTel1, company.Tel);
    SetLimitedText(EdtFax1, company.Fax);
    SetLimitedText(EdtAddress1, company.Address);
    SetLimitedText(edtZip1, company.Zip);
    SetLimitedText(MemIntrol1, company.Profile);
}

// Texts are copied as typed, without trimming, and an emptied editor gives an empty field.
void TCompanyInfoFrm::WriteCompany(TCompany &company) const
{
    company.CompanyName = EdtCompany1->text();
    company.Manager = EdtLawMan1->text();
    company.Tel = EdtTel1->text();
    company.Fax = EdtFax1->text();
    company.Address = EdtAddress1->text();
    company.Zip = edtZip1->text();
    company.Profile = MemIntrol1->toPlainText();
}
