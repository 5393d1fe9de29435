#pragma once

#include "EmployeeSet.h"

#include <QFrame>

class QAction;
class QPushButton;
class TqmImageBox;
class TqmPhoto;

// The page "图片信息" of the profile window: an employee's attachments as a
// row of thumbnails, with "打开", "添加", "删除" and "重命名" (changes need
// right 9). The titles come with the employee; the pictures are read, and
// their thumbnails decoded, only when the page is shown. A picture that
// cannot be decoded shows a placeholder and leaves the others alone.
class TEmpImagesFra : public QFrame
{
    Q_OBJECT
public:
    explicit TEmpImagesFra(QWidget *parent = nullptr);

    // The employee whose attachments the page shows (read when shown).
    void ShowEmployee(const REmployees &employee);
    void SetImages(int empId, const REmpimgs &images);
    // The attachments as the page now holds them.
    const REmpimgs &Images() const { return m_images; }

    TqmImageBox *ImageBox1;
    QPushButton *btnOpen1;
    QPushButton *btnAdd1;
    QPushButton *btnDelete1;
    QPushButton *btnRename1;
    QAction *OpenAction1;
    QAction *AddAction1;
    QAction *RenameAction1;
    QAction *DeleteAction1;

    // The commands; each may raise (the page runs them as user actions).
    void OpenClick();
    void AddClick();
    void DeleteClick();
    void RenameClick();

    // The save handler of the image dialog "打开" opens: refuses an empty
    // picture, stores a changed one; QDialog::Accepted, or 0 to keep the
    // dialog open.
    int SaveOpened(int id, const TPicture &picture);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillTiles();
    void updateActions();
    TqmPhoto *selectedTile() const;
    int indexOf(int id) const;
    // Asks for a title until one fits or the user cancels; false on cancel.
    bool askTitle(QString &title) const;

    int m_empId = 0;
    REmpimgs m_images;
    bool m_tilesFilled = false;
};
