#include "ColumnLimit.h"

#include "ColumnInfo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>

namespace {

const char *const LimitProperty = "qmLengthLimit";
// QLineEdit's own "no limit".
constexpr int Unlimited = 32767;

int textSize(const QString &text)
{
    return static_cast<int>(text.size());
}

// Applies limit to an edit, never below the text it already holds.
void applyLimit(QLineEdit *edit, int limit, const QString &shown)
{
    edit->setMaxLength(limit > 0 ? std::max(limit, textSize(shown)) : Unlimited);
}

// A memo has no maximum length of its own. This cuts back what the user
// adds beyond the allowance: the limit, or the longer text the program put
// in (which the user may shorten but not lengthen again). Changes made while
// the memo has no focus come from the program and set the allowance instead.
class MemoLimiter : public QObject
{
public:
    MemoLimiter(QPlainTextEdit *memo, int limit)
        : QObject(memo)
        , m_memo(memo)
        , m_limit(limit)
        , m_allowance(std::max(limit, length()))
    {
        setObjectName(QStringLiteral("qmMemoLimiter"));
        connect(memo, &QPlainTextEdit::textChanged, this, &MemoLimiter::textChanged);
    }

    void SetLimit(int limit)
    {
        m_limit = limit;
        m_allowance = std::max(limit, length());
    }
    void Allow(int size) { m_allowance = std::max(m_limit, size); }

private:
    int length() const { return textSize(m_memo->toPlainText()); }

    void textChanged()
    {
        if (m_trimming)
            return;
        const int now = length();
        if (!m_memo->hasFocus() || now <= m_allowance) {
            m_allowance = std::max(m_limit, m_memo->hasFocus() ? std::min(m_allowance, now) : now);
            return;
        }
        // What was typed or pasted ends at the cursor: drop its tail.
        QTextCursor cursor = m_memo->textCursor();
        const int end = cursor.position();
        int start = std::max(0, end - (now - m_allowance));
        if (start > 0 && m_memo->document()->characterAt(start).isLowSurrogate())
            --start;
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        m_trimming = true;
        cursor.removeSelectedText();
        m_trimming = false;
        m_memo->setTextCursor(cursor);
    }

    QPlainTextEdit *m_memo;
    int m_limit;
    int m_allowance;
    bool m_trimming = false;
};

MemoLimiter *limiterOf(QPlainTextEdit *memo)
{
    return memo->findChild<MemoLimiter *>(
        QStringLiteral("qmMemoLimiter"), Qt::FindDirectChildrenOnly);
}

} // namespace

int LimitToColumn(QLineEdit *box, const QString &table, const QString &column)
{
    const int limit = ColumnInfo::Length(table, column);
    LimitLength(box, limit);
    return limit;
}

int LimitToColumn(QComboBox *box, const QString &table, const QString &column)
{
    const int limit = ColumnInfo::Length(table, column);
    LimitLength(box, limit);
    return limit;
}

int LimitToColumn(QPlainTextEdit *box, const QString &table, const QString &column)
{
    const int limit = ColumnInfo::Length(table, column);
    LimitLength(box, limit);
    return limit;
}

void LimitLength(QLineEdit *box, int length)
{
    box->setProperty(LimitProperty, std::max(length, 0));
    applyLimit(box, length, box->text());
}

void LimitLength(QComboBox *box, int length)
{
    box->setProperty(LimitProperty, std::max(length, 0));
    if (QLineEdit *edit = box->lineEdit())
        applyLimit(edit, length, edit->text());
}

void LimitLength(QPlainTextEdit *box, int length)
{
    box->setProperty(LimitProperty, std::max(length, 0));
    MemoLimiter *limiter = limiterOf(box);
    if (length <= 0)
        delete limiter;
    else if (limiter)
        limiter->SetLimit(length);
    else
        new MemoLimiter(box, length);
}

int LengthLimit(const QWidget *box)
{
    return box->property(LimitProperty).toInt();
}

void SetLimitedText(QLineEdit *box, const QString &text)
{
    applyLimit(box, LengthLimit(box), text);
    box->setText(text);
}

void SetLimitedText(QComboBox *box, const QString &text)
{
    // The edit part is made anew when a combo box becomes editable, so it
    // takes the limit here, where it is known to exist.
    if (QLineEdit *edit = box->lineEdit()) {
        applyLimit(edit, LengthLimit(box), text);
        box->setEditText(text);
    } else {
        box->setCurrentIndex(box->findText(text));
    }
}

void SetLimitedText(QPlainTextEdit *box, const QString &text)
{
    if (MemoLimiter *limiter = limiterOf(box))
        limiter->Allow(textSize(text));
    box->setPlainText(text);
}
