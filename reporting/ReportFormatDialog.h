#pragma once

#include <QDialog>
#include <QVariant>

class QLabel;
class QLineEdit;
class QListWidget;

// Chooses how a value prints ("|format" after an expression): the usual
// date or number formats for the kind of value, or one typed, with the
// sample value shown as it would print.
class ReportFormatDialog : public QDialog
{
    Q_OBJECT
public:
    // sample: a value of the expression (a date, a number; its type chooses
    // the formats offered); format: the one in use.
    ReportFormatDialog(const QString &expression, const QVariant &sample, const QString &format,
        QWidget *parent = nullptr);

    // The format chosen; empty for none (the value as the field shows it).
    QString Format() const;
    // The sample as it prints with the format chosen.
    QString PreviewText() const;

    QLabel *ExpressionLabel1;
    QListWidget *FormatList1;
    QLineEdit *FormatEdit1;
    QLabel *PreviewLabel1;

private:
    void showPreview();

    QVariant m_sample;
};
