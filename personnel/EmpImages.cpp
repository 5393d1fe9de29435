/*
 * Shows an employee's image attachments as tiles in a TqmImageBox, with open, add, delete and
 * rename commands. Each command is a QAction reached from a side button or the tile menu; open
 * also runs on a double-click. m_images keeps the attachment rows and titles, and each tile keeps
 * the bytes and the row's Id as its Tag; indexOf uses that Tag to go from a selected tile back to
 * its row. Tiles are filled lazily: SetImages only clears them, and fillTiles runs at once if the
 * frame is visible, otherwise on the next show.
 */
#include "EmpImages.h"

#include "ImageDlg.h"
#include "Operator.h"
#include "Pub.h"
#include "Utils.h"
#include "qmImageBox.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Changing an employee's attachments is changing the employee.
const int ModifyRight = 9;

} // namespace

TEmpImagesFra::TEmpImagesFra(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(S("Panel3"));
    ImageBox1 = new TqmImageBox(this);
    ImageBox1->setObjectName(S("ImageBox1"));

    // Each entry pairs a button and an action with their object names, caption and command. The
    // button only triggers the action, so clicks, menu items and the double-click all reach the
    // command the same way.
    const struct
    {
        QPushButton **button;
        QAction **action;
        const char *name;
        const char *actionName;
        const char *caption;
        void (TEmpImagesFra::*command)();
    } items[] = {
        {&btnOpen1, &OpenAction1, "btnOpen1", "OpenAction1", "打开", &TEmpImagesFra::OpenClick},
        {&btnAdd1, &AddAction1, "btnAdd1", "AddAction1", "添加", &TEmpImagesFra::AddClick},
        {&btnDelete1, &DeleteAction1, "btnDelete1", "DeleteAction1", "删除",
            &TEmpImagesFra::DeleteClick},
        {&btnRename1, &RenameAction1, "btnRename1", "RenameAction1", "重命名",
            &TEmpImagesFra::RenameClick},
    };
    auto *buttons = new QVBoxLayout;
    for (const auto &item : items) {
        auto *action = new QAction(S(item.caption), this);
        action->setObjectName(QLatin1String(item.actionName));
        // The member pointer is captured by value and called on this inside RunUserAction.
        connect(action, &QAction::triggered, this, [this, command = item.command] {
            RunUserAction([this, command] { (this->*command)(); });
        });
        *item.action = action;
        auto *button = new QPushButton(S(item.caption), this);
        button->setObjectName(QLatin1String(item.name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        buttons->addWidget(button);
        *item.button = button;
    }
    buttons->addStretch();

    // On a tile: 打开, -, 添加, 重命名, -, 删除; on the empty space: 添加.
    TqmPopupMenu *tileMenu = ImageBox1->TileMenu();
    tileMenu->AddActionItem(OpenAction1);
    tileMenu->AddSeparator();
    tileMenu->AddActionItem(AddAction1);
    tileMenu->AddActionItem(RenameAction1);
    tileMenu->AddSeparator();
    tileMenu->AddActionItem(DeleteAction1);
    // The menu for the empty space holds only add, since the other commands need a selected tile.
    ImageBox1->PopupMenu()->AddActionItem(AddAction1);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(ImageBox1, 1);
    row->addLayout(buttons);

    // Selection and content changes in the box re-evaluate which commands are enabled.
    connect(ImageBox1, &TqmImageBox::changed, this, &TEmpImagesFra::updateActions);
    connect(ImageBox1, &TqmImageBox::photoDoubleClicked, OpenAction1, &QAction::trigger);
    updateActions();
}

void TEmpImagesFra::ShowEmployee(const REmployees &employee)
{
    SetImages(employee.Employee.Id, employee.Images);
}

// Keeps the rows and clears the tiles. A hidden frame reads no bytes now; showEvent fills it when
// it appears.
void TEmpImagesFra::SetImages(int empId, const REmpimgs &images)
{
    m_empId = empId;
    m_images = images;
    m_tilesFilled = false;
    ImageBox1->Clear();
    if (isVisible())
        RunUserAction([this] { fillTiles(); });
}

// Runs after SetImages has reset the flag, so each employee's tiles are built once, on the first
// show.
void TEmpImagesFra::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (!m_tilesFilled)
        RunUserAction([this] { fillTiles(); });
}

void TEmpImagesFra::fillTiles()
{
    // Set before the work; Clear drops tiles from an earlier fill so none are doubled.
    m_tilesFilled = true;
    ImageBox1->Clear();
    for (const REmpimg &image : std::as_const(m_images)) {
        // One attachment's bytes at a time: the tile keeps them and decodes
        // only a thumbnail.
        const QByteArray bytes
            = image.Picture.IsEmpty() ? TEmpimgSet::ReadBytesOf(image.Id) : image.Picture.Data();
        TqmPhoto *tile = ImageBox1->AddPhoto(bytes, image.Subject, image.Id, image.Ext);
        // A tile whose bytes could not be decoded shows the unknown-format text instead of its
        // title.
        tile->setToolTip(tile->PictureDecoded() ? image.Subject : TEmpimgSet::UnknownFormatText);
    }
    ImageBox1->LayoutTiles();
    updateActions();
}

void TEmpImagesFra::updateActions()
{
    const bool selected = selectedTile() != nullptr;
    for (QAction *action : {OpenAction1, DeleteAction1, RenameAction1})
        action->setEnabled(selected);
    btnOpen1->setEnabled(selected);
    btnDelete1->setEnabled(selected);
    btnRename1->setEnabled(selected);
    // Adding needs an employee with an Id above zero, so it stays disabled for Id 0.
    AddAction1->setEnabled(m_empId > 0);
    btnAdd1->setEnabled(m_empId > 0);
}

TqmPhoto *TEmpImagesFra::selectedTile() const
{
    return ImageBox1->SelectedPhoto();
}

// A linear search by Id; it returns -1 when no row has that Id.
int TEmpImagesFra::indexOf(int id) const
{
    for (int i = 0; i < m_images.size(); ++i)
        if (m_images[i].Id == id)
            return i;
    return -1;
}

// Asks again until CheckSubject accepts the trimmed title or the user cancels. An empty result
// from CheckSubject means acceptable; anything else is shown as the reason, and the next prompt
// starts from the trimmed title.
bool TEmpImagesFra::askTitle(QString &title) const
{
    for (;;) {
        if (!prompter().inputText(
                S("提示"), S("请输入图片名称"), title, TEmpimgSet::SubjectLength()))
            return false;
        title = title.trimmed();
        const QString why = TEmpimgSet::CheckSubject(title);
        if (why.isEmpty())
            return true;
        ShowInfo(why);
    }
}

// The right check comes first. The default title is the file name without its last suffix, so
// "front.view.png" gives "front.view", cut to SubjectLength when that is above zero.
void TEmpImagesFra::AddClick()
{
    TheOperator->CheckRight(ModifyRight);
    if (m_empId <= 0)
        return;
    const QString path = fileChooser().openFile(S("添加图片"), TPicture::FileFilters(), QString());
    if (path.isEmpty())
        return;
    REmpimg image;
    QString why;
    if (!TPicture::FromFile(path, &image.Picture, &why)) {
        ShowInfo(why);
        return;
    }
    const int limit = TEmpimgSet::SubjectLength();
    QString title = QFileInfo(path).completeBaseName();
    if (limit > 0)
        title = title.left(limit);
    if (!askTitle(title))
        return;
    image.EmpId = m_empId;
    image.Subject = title;
    // image.Id and image.Ext are read after the insert to label the new tile.
    if (!TEmpimgSet::InsertImage(image)) {
        ShowInfo(S("保存失败, 记录不存在或被删除"));
        return;
    }
    const QByteArray bytes = image.Picture.Data();
    // The page keeps titles; the tile keeps the bytes.
    image.Picture = TPicture();
    m_images.append(image);
    // When the tiles were never filled, fillTiles builds all of them from m_images. The new row's
    // picture was just emptied, so its bytes are read back by Id.
    if (!m_tilesFilled) {
        fillTiles();
    } else {
        TqmPhoto *tile = ImageBox1->AddPhoto(bytes, image.Subject, image.Id, image.Ext);
        tile->setToolTip(image.Subject);
        ImageBox1->LayoutTiles();
    }
    // The last tile ends up as the only one selected.
    ImageBox1->SelectAll(false);
    if (TqmPhoto *added = ImageBox1->Photos().isEmpty() ? nullptr : ImageBox1->Photos().last())
        added->SetSelected(true);
    updateActions();
}

// Returns 0 for an unknown Id or an empty picture, and QDialog::Accepted once the picture is
// stored or unchanged. The tile is found by its Tag; if several match, the last wins.
int TEmpImagesFra::SaveOpened(int id, const TPicture &picture)
{
    const int at = indexOf(id);
    if (at < 0)
        return 0;
    if (picture.IsEmpty()) {
        ShowInfo(S("对不起, 必须选择一个图片文件."));
        return 0;
    }
    TqmPhoto *tile = nullptr;
    for (TqmPhoto *t : ImageBox1->Photos())
        if (t->Tag().toInt() == id)
            tile = t;
    // Unchanged bytes need no store (and no right).
    if (tile && tile->Picture() == picture.Data())
        return QDialog::Accepted;
    TheOperator->CheckRight(ModifyRight);
    REmpimg image = m_images[at];
    image.Picture = picture;
    if (!TEmpimgSet::UpdateImage(image)) {
        ShowInfo(S("保存失败, 记录不存在或被删除"));
        return 0;
    }
    // Only the extension goes back into m_images, since the bytes live in the tile.
    m_images[at].Ext = image.Ext;
    if (tile) {
        tile->SetPicture(picture.Data());
        tile->SetExt(image.Ext);
        tile->setToolTip(image.Subject);
    }
    return QDialog::Accepted;
}

// The picture is read again by Id rather than taken from the tile. The dialog's save goes through
// SaveOpened with this tile's Id.
void TEmpImagesFra::OpenClick()
{
    TqmPhoto *tile = selectedTile();
    if (!tile)
        return;
    const int id = tile->Tag().toInt();
    const int at = indexOf(id);
    if (at < 0)
        return;
    TImageDlgFrm dialog(this);
    dialog.SetExt(m_images[at].Ext);
    dialog.ShowPicture(TEmpimgSet::ReadPictureOf(id));
    dialog.OnSave = [this, id](const TPicture &picture, const QString &) {
        return SaveOpened(id, picture);
    };
    RunModal(dialog);
}

void TEmpImagesFra::RenameClick()
{
    // The right is checked before anything else, even when no tile is selected.
    TheOperator->CheckRight(ModifyRight);
    TqmPhoto *tile = selectedTile();
    const int at = tile ? indexOf(tile->Tag().toInt()) : -1;
    if (at < 0)
        return;
    QString title = m_images[at].Subject;
    // Nothing is stored when the prompt is cancelled or the trimmed title equals the current one.
    if (!askTitle(title) || title == m_images[at].Subject)
        return;
    REmpimg image = m_images[at];
    image.Subject = title;
    if (!TEmpimgSet::RenameImage(image)) {
        ShowInfo(S("保存失败, 记录不存在或被删除"));
        return;
    }
    m_images[at].Subject = title;
    tile->SetCaption(title);
    // A tile that could not be decoded keeps its unknown-format tooltip.
    if (tile->PictureDecoded())
        tile->setToolTip(title);
    tile->update();
}

// The row and its tile are removed only after the user confirms and the delete is stored; a failed
// delete leaves both in place.
void TEmpImagesFra::DeleteClick()
{
    TheOperator->CheckRight(ModifyRight);
    TqmPhoto *tile = selectedTile();
    const int at = tile ? indexOf(tile->Tag().toInt()) : -1;
    if (at < 0)
        return;
    if (!AskDelete(m_images[at].Subject))
        return;
    if (!TEmpimgSet::DeleteImage(m_images[at])) {
        ShowInfo(S("删除失败, 记录不存在或已被删除"));
        return;
    }
    m_images.removeAt(at);
    ImageBox1->RemovePhoto(tile);
    updateActions();
}
