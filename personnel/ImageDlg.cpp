/*
 * Implements the image dialog: a tool bar of actions over a scroll area whose label shows the
 * picture. ShowPicture and LoadClick set the picture and call growTo, which widens the window
 * within the screen, and then refresh, which shows the picture scaled to the viewport or at full
 * size. The show and resize handlers also call refresh, which keeps a cache of the bytes and size
 * last drawn so that it skips repeated scaling. m_given holds the bytes last given or saved, and
 * reject compares against it before closing.
 */
#include "ImageDlg.h"

#include "EmpimgSet.h"
#include "HelpBrowser.h"
#include "Pub.h"
#include "Utils.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// What stands in for a picture whose bytes cannot be decoded.
QPixmap unknownPicture(const QWidget *widget)
{
    // Without an application icon, a standard warning icon is drawn instead.
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = widget->style()->standardIcon(QStyle::SP_MessageBoxWarning);
    const QString text = TEmpimgSet::UnknownFormatText;
    const QFontMetrics metrics(widget->font());
    // At least 64 wide, or the text's width plus 20; the height leaves 48 for the icon band above
    // one line of text. A text 100 pixels wide gives a pixmap 120 wide.
    const int width = std::max(64, metrics.horizontalAdvance(text) + 20);
    QPixmap pixmap(width, 48 + metrics.height() + 10);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.drawPixmap((width - 32) / 2, 8, icon.pixmap(32, 32));
    painter.setFont(widget->font());
    painter.setPen(widget->palette().color(QPalette::WindowText));
    painter.drawText(QRect(0, 48, width, metrics.height() + 4), Qt::AlignCenter, text);
    return pixmap;
}

} // namespace

TImageDlgFrm::TImageDlgFrm(QWidget *parent)
    : QDialog(parent)
    , m_helper(this, TFormPosition::MainFormCenter)
{
    setObjectName(S("ImageDlgFrm"));
    setWindowTitle(S("图像"));
    resize(400, 300);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(S("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // An action given no handler is wired by the caller, as "原始大小" and "取消" are below.
    auto add = [this](const char *name, const char *caption, QStyle::StandardPixmap icon,
                   void (TImageDlgFrm::*handler)()) {
        QAction *action = ToolBar1->addAction(style()->standardIcon(icon), S(caption));
        action->setObjectName(QLatin1String(name));
        if (handler)
            connect(action, &QAction::triggered, this,
                [this, handler] { RunUserAction([this, handler] { (this->*handler)(); }); });
        return action;
    };
    btnLoad1 = add("btnLoad1", "载入    ", QStyle::SP_DialogOpenButton, &TImageDlgFrm::LoadClick);
    btnSave1 = add("btnSave1", "输出", QStyle::SP_DialogSaveButton, &TImageDlgFrm::SaveClick);
    btnClear1 = add("btnClear1", "清除", QStyle::SP_TrashIcon, &TImageDlgFrm::ClearClick);
    btnActualSize1 = add("btnActualSize1", "原始大小", QStyle::SP_FileDialogContentsView, nullptr);
    btnActualSize1->setCheckable(true);
    // Toggling redraws: refresh either scales to the viewport or uses the image's own size.
    connect(btnActualSize1, &QAction::toggled, this, [this] { refresh(); });
    ToolBar1->addSeparator();
    btnCancel1 = add("btnCancel1", "取消", QStyle::SP_DialogCancelButton, nullptr);
    // Calls the base reject directly, so "取消" closes without the changed-picture question that the
    // overridden reject asks.
    connect(btnCancel1, &QAction::triggered, this, [this] { QDialog::reject(); });
    btnOk1 = add("btnOk1", "确定", QStyle::SP_DialogOkButton, &TImageDlgFrm::OkClick);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(S("ScrollBox1"));
    ScrollBox1->setAlignment(Qt::AlignCenter);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    // Created without a parent; setWidget below gives the scroll area ownership.
    Image1 = new QLabel;
    Image1->setObjectName(S("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    ScrollBox1->setWidget(Image1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(ScrollBox1, 1);
    // Never so narrow that "确定" hides behind the tool bar's overflow button.
    setMinimumWidth(ToolBar1->sizeHint().width());
}

void TImageDlgFrm::ShowPicture(const TPicture &picture)
{
    m_picture = picture;
    // Remembered so Changed can compare later; growTo gets an invalid size when nothing decodes,
    // and then does nothing.
    m_given = picture.Data();
    growTo(picture.HasImage() ? picture.Image().size() : QSize());
    refresh();
}

bool TImageDlgFrm::Changed() const
{
    // Compares bytes: a reloaded file with identical bytes counts as unchanged, and clearing a
    // non-empty picture counts as changed.
    return m_picture.Data() != m_given;
}

void TImageDlgFrm::growTo(const QSize &picture)
{
    if (!picture.isValid())
        return;
    // For a 400x300 window and an 800x600 picture, w becomes 830 and h becomes 700, before both
    // are clamped to the screen's free area less the frame.
    int w = width();
    int h = height();
    if (w < picture.width())
        w = picture.width() + 30;
    if (h - 50 < picture.height())
        h = picture.height() + 100;
    // Never past the screen: a bigger picture is scaled to the window instead.
    const QScreen *shownOn = screen() ? screen() : QApplication::primaryScreen();
    if (shownOn) {
        const QRect room = shownOn->availableGeometry();
        // Before the window is visible its frame is not yet measured, so a fixed allowance is
        // used.
        const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(16, 40);
        w = std::min(w, room.width() - frame.width());
        h = std::min(h, room.height() - frame.height());
    }
    // Taking the larger of each side keeps the window from ever shrinking.
    resize(std::max(w, width()), std::max(h, height()));
    if (isVisible() && shownOn) {
        // Grown on the screen's edge, it moves back onto the screen.
        const QRect room = shownOn->availableGeometry();
        QRect placed = frameGeometry();
        // Right and bottom are pulled in first, then left and top, so a window larger than the
        // room ends aligned to its top-left.
        placed.moveRight(std::min(placed.right(), room.right()));
        placed.moveBottom(std::min(placed.bottom(), room.bottom()));
        placed.moveLeft(std::max(placed.left(), room.left()));
        placed.moveTop(std::max(placed.top(), room.top()));
        move(placed.topLeft());
    }
}

void TImageDlgFrm::refresh()
{
    // With no decoded image the cache is dropped, so the next picture is always drawn.
    if (!m_picture.HasImage()) {
        m_shownData.clear();
        m_shownSize = QSize();
    }
    if (m_picture.IsEmpty()) {
        Image1->setPixmap(QPixmap());
        Image1->setToolTip(QString());
        Image1->resize(0, 0);
        return;
    }
    if (!m_picture.HasImage()) {
        Image1->setPixmap(unknownPicture(this));
        Image1->setToolTip(TEmpimgSet::UnknownFormatText);
        Image1->adjustSize();
        return;
    }
    Image1->setToolTip(QString());
    const QImage &image = m_picture.Image();
    // The viewport's size without scroll bars, so a fitted picture never brings scroll bars up.
    const QSize room = ScrollBox1->maximumViewportSize();
    QSize shown = image.size();
    if (!btnActualSize1->isChecked()
        && (shown.width() > room.width() || shown.height() > room.height()))
        shown = shown.scaled(room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
    // Same size and same shared byte buffer means the label already shows this, so a resize that
    // changes nothing skips the costly scale.
    if (shown == m_shownSize && m_picture.Data().constData() == m_shownData.constData())
        return;
    m_shownSize = shown;
    m_shownData = m_picture.Data();
    // Only a size that differs from the image is scaled, smoothly and keeping the aspect ratio.
    Image1->setPixmap(shown == image.size() ? QPixmap::fromImage(image)
                                            : QPixmap::fromImage(image.scaled(shown,
                                                Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    Image1->resize(shown);
}

void TImageDlgFrm::LoadClick()
{
    const QString path = fileChooser().openFile(S("载入图片"), TPicture::FileFilters(), QString());
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    TPicture loaded;
    QString why;
    if (!TPicture::FromFile(path, &loaded, &why)) {
        ShowInfo(why);
        return;
    }
    m_picture = loaded;
    // The loaded file's format replaces the extension that the caller set.
    m_ext = loaded.Ext();
    growTo(loaded.Image().size());
    refresh();
}

void TImageDlgFrm::SaveClick()
{
    if (m_picture.IsEmpty())
        return;
    // The bytes' own format wins; m_ext serves only when that format is unknown.
    const QString ext = m_picture.Ext().isEmpty() ? m_ext : m_picture.Ext();
    const QString chosen
        = fileChooser().saveFile(S("输出图片"), S("图片文件 (*%1);;所有文件 (*)").arg(ext),
            ext.mid(ext.startsWith(QLatin1Char('.')) ? 1 : 0), S("图片") + ext);
    if (chosen.isEmpty())
        return;
    // The bytes keep their format, so the file must be named for it.
    const QString path = TPicture::WithExt(chosen, ext);
    // The question is asked only when WithExt changed the name, since that path is not the one
    // picked in the dialog.
    if (path != chosen && QFileInfo::exists(path)
        && !AskYesNo(S("\r\n文件 %1 已经存在, 要替换它吗?\t").arg(QFileInfo(path).fileName())))
        return;
    QString why;
    if (!m_picture.SaveToFile(path, &why))
        ShowInfo(why);
}

void TImageDlgFrm::ClearClick()
{
    m_picture = TPicture();
    refresh();
}

void TImageDlgFrm::OkClick()
{
    // Without a handler the picture is accepted as it stands, and marked unchanged.
    if (!OnSave) {
        m_given = m_picture.Data();
        accept();
        return;
    }
    const int result = OnSave(m_picture, m_ext);
    // A result of 0 keeps the dialog open and leaves m_given alone, so the picture still counts as
    // changed.
    if (result == 0)
        return;
    m_given = m_picture.Data();
    done(result);
}

void TImageDlgFrm::reject()
{
    if (Changed()) {
        const MessageButton answer = prompter().message(MessageKind::Confirmation,
            messageCaption(MessageKind::Confirmation), S("\r图像已修改, 是否保存?\t\t"),
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::Cancel);
        if (answer == MessageButton::Cancel)
            return;
        if (answer == MessageButton::Yes) {
            // Saving runs through OkClick, so a handler returning 0 leaves the dialog open.
            RunUserAction([this] { OkClick(); });
            return;
        }
    }
    QDialog::reject();
}

void TImageDlgFrm::keyPressEvent(QKeyEvent *event)
{
    if (TFormHelper::IsHelpKey(event)) {
        event->accept();
        ShowHelpTopic(m_helper.HelpTopic(QString()));
        return;
    }
    QDialog::keyPressEvent(event);
}

void TImageDlgFrm::showEvent(QShowEvent *event)
{
    // Placed before the base show; refresh runs after it, once the viewport has its real size.
    m_helper.PlaceBeforeFirstShow();
    QDialog::showEvent(event);
    refresh();
}

void TImageDlgFrm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Runs after the base handler; the cache in refresh stops repeated scaling when the shown size
    // stays the same.
    refresh();
}
