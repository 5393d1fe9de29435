/*
 * Implements the free helpers of the record binder and the picture widget it places on forms.
 * Pictures are edited through one replaceable editor function, held in a static that starts as the
 * image dialog. TRecordPicture keeps the raw bytes, shows a scaled thumbnail and asks that editor
 * for a new picture on a button press or a double click. Pick-list combos are filled at once and
 * refilled whenever the lists change, and RejectEntry reports a failed field check.
 */
#include "RecordBinder.h"

#include "FieldLabels.h"
#include "ImageDlg.h"
#include "Utils.h"
#include "qmImageBox.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

// The image dialog, unless a test installed another editor.
bool openInImageDialog(QByteArray &bytes, QWidget *parent)
{
    TImageDlgFrm dialog(parent);
    dialog.ShowPicture(TPicture::FromData(bytes));
    // Cancelling, or accepting the same bytes, counts as no change, and the caller's bytes are
    // left untouched.
    if (RunModal(dialog) != QDialog::Accepted || dialog.Picture().Data() == bytes)
        return false;
    bytes = dialog.Picture().Data();
    return true;
}

TPictureEditor &pictureEditor()
{
    // Initialised once from the dialog function; SetPictureEditor assigns over it, and a picture
    // widget reads it when it is built and on every open.
    static TPictureEditor editor = openInImageDialog;
    return editor;
}

// Fills combo with entries now and whenever the pick lists are saved.
void fillAndFollow(QComboBox *combo, const std::function<QStringList()> &entries)
{
    auto fill = [combo, entries] {
        // The shown text survives the refill: findText gives -1 when it is no longer listed, which
        // leaves no item selected, and an editable combo gets the text back anyway.
        const QString shown = combo->currentText();
        combo->clear();
        combo->addItems(entries());
        combo->setCurrentIndex(combo->findText(shown));
        if (combo->isEditable())
            combo->setEditText(shown);
    };
    fill();
    // The combo is the receiver context, so the connection is dropped when the combo is destroyed.
    QObject::connect(&LabelNotifier::instance(), &LabelNotifier::pickListsChanged, combo, fill);
}

} // namespace

void FillPickComboByLabel(QComboBox *combo, const QString &label)
{
    fillAndFollow(combo, [label] { return PickListLines(ThePickLists->GetListByLabel(label)); });
}

bool RejectEntry(const QString &message, QWidget *control)
{
    prompter().message(MessageKind::Information, messageCaption(MessageKind::Information),
        QStringLiteral("\r") + message + QStringLiteral("\t"), MessageButton::Ok,
        MessageButton::Ok);
    if (control)
        control->setFocus();
    return false;
}

void SetPictureEditor(TPictureEditor editor)
{
    pictureEditor() = std::move(editor);
}

TRecordPicture::TRecordPicture(QWidget *parent)
    : QWidget(parent)
    , Image1(new TqmImage(this))
    , btnImage1(new QPushButton(QString::fromUtf8("图像..."), this))
{
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(120, 90);
    Image1->setFrameShape(QFrame::StyledPanel);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->installEventFilter(this);
    btnImage1->setObjectName(QStringLiteral("btnImage1"));
    // Reflects only whether an editor is installed when the widget is made; installing one later
    // does not enable the button.
    btnImage1->setEnabled(static_cast<bool>(pictureEditor()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Image1);
    row->addWidget(btnImage1, 0, Qt::AlignBottom);
    row->addStretch();
    connect(btnImage1, &QPushButton::clicked, this, [this] { OpenPicture(); });
}

void TRecordPicture::SetPicture(const QByteArray &bytes)
{
    m_bytes = bytes;
    const QImage image = QmPicture::Decode(bytes);
    // Undecodable bytes are still kept in m_bytes and so are stored back unchanged; only the label
    // tells empty from unreadable.
    if (image.isNull()) {
        Image1->clear();
        Image1->setText(
            bytes.isEmpty() ? QString::fromUtf8("(无)") : QString::fromUtf8("(无法显示)"));
        return;
    }
    // Scaled into the 120x90 box less 4 pixels, so at most 116x86, with the aspect ratio kept.
    Image1->setPixmap(QPixmap::fromImage(
        image.scaled(Image1->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool TRecordPicture::OpenPicture()
{
    const TPictureEditor &editor = pictureEditor();
    if (!editor)
        return false;
    QByteArray bytes = m_bytes;
    // The editor works on a copy; an unchanged result leaves both the thumbnail and m_bytes as
    // they were.
    if (!editor(bytes, this) || bytes == m_bytes)
        return false;
    SetPicture(bytes);
    return true;
}

bool TRecordPicture::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        OpenPicture();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
