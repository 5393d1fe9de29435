#pragma once

#include <QFrame>
#include <QList>
#include <QString>

class QPlainTextEdit;

// The base of the option editor's pages. A page fills itself from the stores
// in LoadOptions and writes back in SaveOptions; its controls' change events
// set the modified flag, and the editor saves only pages that carry it.
class TOptionFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TOptionFrame(QWidget *parent = nullptr);

    virtual void LoadOptions() = 0;
    // Raises when the page could not be saved; what was saved stays saved.
    virtual void SaveOptions() = 0;

    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

private:
    bool m_modified = false;
};

// A page that edits several pick lists in one memo, Memo1: choosing a list
// shows its text, typing changes a copy of it, and SaveOptions (in the
// subclass) stores the copies that changed. The subclass owns the control
// that chooses the list and calls ShowList when the choice changes.
class TPickTextsFrame : public TOptionFrame
{
    Q_OBJECT
public:
    explicit TPickTextsFrame(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1;

    // The copy of list number i (in the order the page shows them).
    QString ListText(int i) const { return m_lists.value(i).Text; }
    bool ListChanged(int i) const { return m_lists.value(i).Changed; }
    int ListCount() const { return m_lists.size(); }
    int CurrentList() const { return m_current; }

protected:
    // Forgets every copy; then AddList in the order shown.
    void ClearLists();
    void AddList(const QString &text);
    // Puts list i into the memo; -1 empties and locks it.
    void ShowList(int i);

private:
    void memoChanged();

    struct TList
    {
        QString Text;
        bool Changed = false;
    };
    QList<TList> m_lists;
    int m_current = -1;
    bool m_filling = false;
};
