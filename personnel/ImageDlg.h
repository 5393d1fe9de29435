#pragma once

#include "Picture.h"
#include "a.h"

#include <QDialog>
#include <functional>

class QAction;
class QLabel;
class QScrollArea;
class QToolBar;

// The image dialog "图像": shows one picture, loads another from a file
// ("载入"), writes the one shown to a file ("输出") or clears it ("清除").
// Pictures are the bytes of their file and are never re-encoded here:
// "输出" writes exactly the bytes shown, under the extension of their real
// format. The window grows to show a picture but never past the screen; a
// picture larger than the window is shown scaled to fit it ("原始大小"
// shows it pixel for pixel, with scroll bars).
class TImageDlgFrm : public QDialog
{
    Q_OBJECT
public:
    // Takes the picture shown and Ext; returns the dialog's result:
    // QDialog::Accepted closes it, 0 keeps it open.
    using TSaveHandler = std::function<int(const TPicture &picture, const QString &ext)>;

    explicit TImageDlgFrm(QWidget *parent = nullptr);

    // Shows picture and grows the window to it (never shrinking it).
    void ShowPicture(const TPicture &picture);
    const TPicture &Picture() const { return m_picture; }
    // The extension of the picture shown; loading a file replaces it.
    QString Ext() const { return m_ext; }
    void SetExt(const QString &ext) { m_ext = ext; }
    // Whether the picture shown differs from the one last given to ShowPicture.
    bool Changed() const;

    TSaveHandler OnSave;

    QToolBar *ToolBar1;
    QAction *btnLoad1;
    QAction *btnSave1;
    QAction *btnClear1;
    QAction *btnActualSize1;
    QAction *btnCancel1;
    QAction *btnOk1;
    QScrollArea *ScrollBox1;
    QLabel *Image1;

    // The actions; each may raise (the dialog runs them as user actions).
    void LoadClick();
    void SaveClick();
    void ClearClick();
    void OkClick();

    // Escape and the close button ask before a changed picture is dropped.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void growTo(const QSize &picture);
    void refresh();

    TFormHelper m_helper;
    TPicture m_picture;
    QByteArray m_given;
    QString m_ext;
    // What Image1 shows, so a resize scales a big picture again only when
    // the size it is shown at changes.
    QByteArray m_shownData;
    QSize m_shownSize;
};
