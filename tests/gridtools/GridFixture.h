#pragma once

#include "RecordSet.h"

#include <QDateTime>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QVariant>
#include <memory>

// A small list as the grids show it: an employee-like set with a text code
// that must keep its leading zeros, Chinese names (whose pinyin order differs
// from their code-point order), a department, numbers, a date, a memo and a
// hidden key.
class TStaffSet : public TQmClientDataSet
{
public:
    TField *Id;
    TField *Code;
    TField *Name;
    TField *Dept;
    TField *Salary;
    TField *Age;
    TField *Joined;
    TField *Note;

    TStaffSet()
    {
        Id = AddField(FieldKind::Integer, QStringLiteral("Id"), false);
        Code = AddFieldDef(
            FieldKind::String, QStringLiteral("Code"), 10, true, QStringLiteral("编号"));
        Name = AddFieldDef(
            FieldKind::WideString, QStringLiteral("Name"), 20, true, QStringLiteral("姓名"));
        Dept = AddFieldDef(
            FieldKind::WideString, QStringLiteral("Dept"), 30, true, QStringLiteral("部门"));
        Salary = AddField(FieldKind::Float, QStringLiteral("Salary"), true, QStringLiteral("工资"));
        Age = AddField(FieldKind::Integer, QStringLiteral("Age"), true, QStringLiteral("年龄"));
        Joined = AddField(
            FieldKind::DateTime, QStringLiteral("Joined"), true, QStringLiteral("入职日期"));
        Note = AddField(FieldKind::Memo, QStringLiteral("Note"), true, QStringLiteral("备注"));
        CreateDataSet();
    }

    void add(int id, const QString &code, const QString &name, const QString &dept,
        const QVariant &salary, const QVariant &age, const QDate &joined,
        const QString &note = QString())
    {
        m_data->Append();
        Id->SetValue(id);
        Code->SetValue(code);
        Name->SetValue(name);
        Dept->SetValue(dept);
        Salary->SetValue(salary);
        Age->SetValue(age);
        Joined->SetValue(joined.isValid() ? QVariant(joined.startOfDay()) : QVariant());
        Note->SetValue(note);
        m_data->Post();
    }

    // Five people in two departments; pinyin order of the names is
    // 阿明, 李四, 王五, 张三, 赵六.
    void fillSample()
    {
        add(1, QStringLiteral("007"), QStringLiteral("张三"), QStringLiteral("销售部"), 3200.5, 30,
            QDate(2010, 3, 1));
        add(2, QStringLiteral("012"), QStringLiteral("李四"), QStringLiteral("财务部"), 4100.25, 41,
            QDate(2008, 7, 15));
        add(3, QStringLiteral("003"), QStringLiteral("王五"), QStringLiteral("销售部"), 2800, 25,
            QDate(2015, 1, 5));
        add(4, QStringLiteral("020"), QStringLiteral("赵六"), QStringLiteral("财务部"), QVariant(),
            52, QDate());
        add(5, QStringLiteral("001"), QStringLiteral("阿明"), QStringLiteral("销售部"), 5000,
            QVariant(), QDate(2001, 9, 9));
        m_data->First();
    }
};

// The names of the set's rows from the first to the last.
inline QStringList columnTexts(const TDataSet *set, const QString &field)
{
    QStringList texts;
    const int f = set->FieldByName(field)->Index();
    for (int row = 0; row < set->RecordCount(); ++row)
        texts << set->DisplayTextAt(row, f);
    return texts;
}

// The cell texts of the first table of an HTML page, as a browser reads them.
inline QList<QStringList> htmlTable(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    QList<QStringList> rows;
    for (QTextFrame *frame : document.rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        for (int r = 0; r < table->rows(); ++r) {
            QStringList row;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                QTextCursor cursor = cell.firstCursorPosition();
                cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                QString text = cursor.selectedText();
                if (text.endsWith(QChar(0x00A0)))
                    text.chop(1);
                row << text;
            }
            rows << row;
        }
        break;
    }
    return rows;
}

// Separated text as a spreadsheet program reads it (RFC 4180): quoted fields
// may hold separators, doubled quotes and line breaks; lines end in CR LF.
// Each line's trailing separator ends its last field, not another one.
inline QList<QStringList> delimitedTable(const QString &text, QChar separator)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == separator) {
            row << field;
            field.clear();
            fieldStarted = false;
        } else if (c == QLatin1Char('\r') && i + 1 < text.size()
            && text[i + 1] == QLatin1Char('\n')) {
            if (fieldStarted)
                row << field;
            rows << row;
            row.clear();
            field.clear();
            fieldStarted = false;
            ++i;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !row.isEmpty())
        rows << (row << field);
    return rows;
}
