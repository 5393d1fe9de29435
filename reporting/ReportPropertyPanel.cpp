/*
 * Edits the report template in place through a stacked widget with three pages: page setup, the
 * chosen band and the chosen object. ShowFor picks the page from a band and object index and calls
 * load, which copies that part of the template into the controls. While it does this, m_loading is
 * set, so the change signals that setValue and setText raise do not write back. User edits reach
 * apply, applyPage or small lambdas, which write into the template and emit changed with a key
 * that lets repeated typing in one box merge. Page setup is checked through problem() and refused
 * by reloading the controls. The colour and image-file dialogs can be replaced for every panel
 * through the static askers.
 */
#include "ReportPropertyPanel.h"

#include "DataSet.h"
#include "ReportData.h"
#include "ReportFormatDialog.h"
#include "ReportTemplate.h"
#include "Utils.h"
#include "a.h"
#include "qmImageBox.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by every panel in the program. When set, pickColor and embedImage call these instead of
// opening their dialogs; while empty, the real dialogs run.
ReportPropertyPanel::ImageFileAsker imageFileAsker;
ReportPropertyPanel::ColorAsker colorAsker;

// What the object font box shows for an empty family; apply turns it back into an empty family,
// load turns an empty family into it.
const QString DefaultFamily = QStringLiteral("(基本字体)");

// A swatch of the colour for its button; a crossed box for none.
QIcon swatch(const QColor &color)
{
    // A 28 by 14 pixel icon. An invalid colour is filled white and crossed by a red diagonal from
    // the bottom-left to the top-right corner; every swatch gets a grey border.
    QPixmap pixmap(28, 14);
    pixmap.fill(color.isValid() ? color : QColor(Qt::white));
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    if (!color.isValid()) {
        painter.setPen(QColor(0xc0, 0x30, 0x30));
        painter.drawLine(0, pixmap.height() - 1, pixmap.width() - 1, 0);
    }
    return QIcon(pixmap);
}

// The bracketed expression of text around position (else the first one):
// where its inside starts and how long it is; false when there is none.
bool expressionAt(const QString &text, int position, int *start, int *length)
{
    // Example: for "a[b]c[d]" (brackets at 1, 3, 5 and 7) with position 6, the first pair records
    // start 2 and length 1 as the fallback. The second pair matches because 6 is greater than 5
    // and not past 7, so it gives start 6 and length 1. Position 8, after the last ']', falls back
    // to start 2.
    int first = -1, firstLength = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('['))
            continue;
        // "[[" is a literal bracket. The extra ++i together with the loop's own ++i steps past
        // both characters, so "[[a]" holds no expression.
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
            ++i;
            continue;
        }
        // The inside runs to the next ']', so a '[' in between, as in "[a[b]", becomes part of the
        // inside "a[b".
        const int close = static_cast<int>(text.indexOf(QLatin1Char(']'), i + 1));
        // An unclosed '[' ends the scan, but an expression found before it is still returned as
        // the fallback.
        if (close < 0)
            break;
        if (first < 0) {
            first = i + 1;
            firstLength = close - i - 1;
        }
        // The cursor counts as inside anywhere from just after '[' up to just before ']'; position
        // close is the cursor in front of ']'.
        if (position > i && position <= close) {
            *start = i + 1;
            *length = close - i - 1;
            return true;
        }
        // Resumes the scan after the ']', so brackets inside one expression are never taken as the
        // start of another.
        i = close;
    }
    *start = first;
    *length = firstLength;
    return first >= 0;
}

// The paper sizes as templates name them, with what the list shows.
const struct
{
    // key is what the template's page size holds, and it is stored as each item's data so loadPage
    // can find it; caption is only what the list shows.
    const char *key;
    const char *caption;
} Papers[] = {{"A4", "A4"}, {"A5", "A5"}, {"B5", "B5"}, {"Letter", "Letter"}, {"Legal", "Legal"},
    {"Custom", "自定义"}};

// A millimetre box from 0 to max, with one decimal and a step of 0.5. With keyboard tracking left
// on, it emits valueChanged on every keystroke.
QDoubleSpinBox *lengthBox(const char *name, QWidget *parent, double max = 2000)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, max);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

// The object name matters beyond lookups: apply reads it back through sender() to build the undo
// key in announce.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Sets a line edit's text only when it differs, so that an edit that comes
// back through the template leaves the cursor where the user is typing.
void setTextKept(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

// The page's lengths are taken when typing ends (Enter, leaving the box, the
// arrows), not per keystroke: "150" passes through "1" and "15" on its way.
// Their range is wider than the valid one, so that a value out of range is
// refused with the reason instead of being clipped silently.
QDoubleSpinBox *pageLengthBox(const char *name, QWidget *parent, double max)
{
    QDoubleSpinBox *box = lengthBox(name, parent, max);
    box->setKeyboardTracking(false);
    return box;
}

} // namespace

// The three empty pages are added in the order that ShowFor's index expects: 0 for page setup, 1
// for a band, 2 for an object. They are then filled by the build methods.
ReportPropertyPanel::ReportPropertyPanel(
    ReportTemplate &report, const ReportData &data, QWidget *parent)
    : QWidget(parent)
    , m_report(report)
    , m_data(data)
    , m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("PropertyPanel1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    for (int i = 0; i < 3; ++i)
        m_stack->addWidget(new QWidget(m_stack));
    buildPage(m_stack->widget(0));
    buildBand(m_stack->widget(1));
    buildObject(m_stack->widget(2));
    // Starts on page setup and fills every control from the template, so nothing shows default
    // widget values.
    ShowFor(-1, -1);
}

void ReportPropertyPanel::buildPage(QWidget *page)
{
    auto *form = new QFormLayout(page);
    NameEdit1 = named(new QLineEdit(page), "NameEdit1");
    PaperBox1 = named(new QComboBox(page), "PaperBox1");
    // Each item's user data is the paper key; applyPage reads the key from currentData, not the
    // caption.
    for (const auto &paper : Papers)
        PaperBox1->addItem(QString::fromUtf8(paper.caption), QLatin1String(paper.key));
    PaperWidth1 = pageLengthBox("PaperWidth1", page, 9999);
    PaperHeight1 = pageLengthBox("PaperHeight1", page, 9999);
    OrientationBox1 = named(new QComboBox(page), "OrientationBox1");
    OrientationBox1->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    MarginLeft1 = pageLengthBox("MarginLeft1", page, 999);
    MarginTop1 = pageLengthBox("MarginTop1", page, 999);
    MarginRight1 = pageLengthBox("MarginRight1", page, 999);
    MarginBottom1 = pageLengthBox("MarginBottom1", page, 999);
    FontFamilyBox1 = named(new QComboBox(page), "FontFamilyBox1");
    FontFamilyBox1->setEditable(true);
    FontFamilyBox1->addItems(
        {ReportTemplate::DefaultFontFamily, QStringLiteral("Noto Serif CJK SC")});
    FontSize1 = named(new QDoubleSpinBox(page), "FontSize1");
    FontSize1->setRange(4, 72);
    FontSize1->setDecimals(1);
    FontSize1->setSuffix(QStringLiteral(" 磅"));
    form->addRow(QStringLiteral("报表名称"), NameEdit1);
    form->addRow(QStringLiteral("纸张"), PaperBox1);
    form->addRow(QStringLiteral("宽度"), PaperWidth1);
    form->addRow(QStringLiteral("高度"), PaperHeight1);
    form->addRow(QStringLiteral("方向"), OrientationBox1);
    form->addRow(QStringLiteral("左边距"), MarginLeft1);
    form->addRow(QStringLiteral("上边距"), MarginTop1);
    form->addRow(QStringLiteral("右边距"), MarginRight1);
    form->addRow(QStringLiteral("下边距"), MarginBottom1);
    form->addRow(QStringLiteral("字体"), FontFamilyBox1);
    form->addRow(QStringLiteral("字号"), FontSize1);

    // textEdited fires only when the user types, not on load's setText, so this lambda needs no
    // m_loading check.
    connect(NameEdit1, &QLineEdit::textEdited, this, [this](const QString &name) {
        m_report.name = name;
        announce(QStringLiteral("报表名称"), QStringLiteral("NameEdit1"));
    });
    // currentTextChanged also fires on load's setCurrentText, hence the m_loading check. A blank
    // text is ignored, so clearing the box while typing never sets an empty base family.
    connect(FontFamilyBox1, &QComboBox::currentTextChanged, this, [this](const QString &family) {
        if (m_loading || family.trimmed().isEmpty())
            return;
        m_report.fontFamily = family.trimmed();
        announce(QStringLiteral("基本字体"), QStringLiteral("FontFamilyBox1"));
    });
    // valueChanged fires on load's setValue too, so the m_loading check is what keeps loading from
    // rewriting the template.
    connect(FontSize1, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double size) {
        if (m_loading)
            return;
        m_report.fontSize = size;
        announce(QStringLiteral("基本字号"), QStringLiteral("FontSize1"));
    });
    // activated fires only on a user choice, not on loadPage's setCurrentIndex; the spin boxes
    // below fire on both and rely on applyPage's guards.
    connect(
        PaperBox1, qOverload<int>(&QComboBox::activated), this, &ReportPropertyPanel::applyPage);
    connect(OrientationBox1, qOverload<int>(&QComboBox::activated), this,
        &ReportPropertyPanel::applyPage);
    for (QDoubleSpinBox *box :
        {PaperWidth1, PaperHeight1, MarginLeft1, MarginTop1, MarginRight1, MarginBottom1})
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &ReportPropertyPanel::applyPage);
}

// Every band control feeds apply, which writes all band fields at once from the controls.
void ReportPropertyPanel::buildBand(QWidget *page)
{
    auto *form = new QFormLayout(page);
    BandType1 = named(new QLabel(page), "BandType1");
    BandHeight1 = lengthBox("BandHeight1", page);
    DataSetBox1 = named(new QComboBox(page), "DataSetBox1");
    DataSetBox1->setEditable(true);
    KeyFieldEdit1 = named(new QLineEdit(page), "KeyFieldEdit1");
    MasterFieldEdit1 = named(new QLineEdit(page), "MasterFieldEdit1");
    ConditionEdit1 = named(new QLineEdit(page), "ConditionEdit1");
    NewPageCheck1 = named(new QCheckBox(QStringLiteral("另起一页"), page), "NewPageCheck1");
    RepeatCheck1 = named(new QCheckBox(QStringLiteral("续页重复打印"), page), "RepeatCheck1");
    FirstPageCheck1 = named(new QCheckBox(QStringLiteral("首页也打印"), page), "FirstPageCheck1");
    form->addRow(QStringLiteral("类型"), BandType1);
    form->addRow(QStringLiteral("高度"), BandHeight1);
    form->addRow(QStringLiteral("数据集"), DataSetBox1);
    form->addRow(QStringLiteral("明细关联字段"), KeyFieldEdit1);
    form->addRow(QStringLiteral("主数据字段"), MasterFieldEdit1);
    form->addRow(QStringLiteral("分组条件"), ConditionEdit1);
    form->addRow(QString(), NewPageCheck1);
    form->addRow(QString(), RepeatCheck1);
    form->addRow(QString(), FirstPageCheck1);

    connect(BandHeight1, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
        &ReportPropertyPanel::apply);
    // Fires while load clears and refills the list, and is ignored then because m_loading is set.
    connect(DataSetBox1, &QComboBox::currentTextChanged, this, &ReportPropertyPanel::apply);
    for (QLineEdit *edit : {KeyFieldEdit1, MasterFieldEdit1, ConditionEdit1})
        connect(edit, &QLineEdit::textEdited, this, &ReportPropertyPanel::apply);
    for (QCheckBox *box : {NewPageCheck1, RepeatCheck1, FirstPageCheck1})
        connect(box, &QCheckBox::toggled, this, &ReportPropertyPanel::apply);
}

// Keeps the form in m_objectForm so load can show or hide rows by object type.
void ReportPropertyPanel::buildObject(QWidget *page)
{
    auto *form = new QFormLayout(page);
    m_objectForm = form;
    ObjectType1 = named(new QLabel(page), "ObjectType1");
    LeftEdit1 = lengthBox("LeftEdit1", page);
    TopEdit1 = lengthBox("TopEdit1", page);
    WidthEdit1 = lengthBox("WidthEdit1", page);
    HeightEdit1 = lengthBox("HeightEdit1", page);
    TextEdit1 = named(new QPlainTextEdit(page), "TextEdit1");
    TextEdit1->setMaximumHeight(90);
    FormatBtn1 = named(new QPushButton(QStringLiteral("数据格式..."), page), "FormatBtn1");
    FormatBtn1->setToolTip(QStringLiteral("日期和数字的打印格式"));
    ObjectFontFamilyBox1 = named(new QComboBox(page), "ObjectFontFamilyBox1");
    ObjectFontFamilyBox1->setEditable(true);
    // The default entry is first, followed by the families the font database lists for Simplified
    // Chinese; the box stays editable for other names.
    ObjectFontFamilyBox1->addItem(DefaultFamily);
    ObjectFontFamilyBox1->addItems(QFontDatabase::families(QFontDatabase::SimplifiedChinese));
    ObjectFontFamilyBox1->setToolTip(QStringLiteral("(基本字体) 即页面设置中的字体"));
    ObjectFontSize1 = named(new QDoubleSpinBox(page), "ObjectFontSize1");
    // The minimum, 0, is shown as the special value text instead of a number.
    ObjectFontSize1->setRange(0, 72);
    ObjectFontSize1->setDecimals(1);
    ObjectFontSize1->setSpecialValueText(QStringLiteral("默认"));
    BoldCheck1 = named(new QCheckBox(QStringLiteral("粗体"), page), "BoldCheck1");
    ItalicCheck1 = named(new QCheckBox(QStringLiteral("斜体"), page), "ItalicCheck1");
    UnderlineCheck1 = named(new QCheckBox(QStringLiteral("下划线"), page), "UnderlineCheck1");
    AlignBox1 = named(new QComboBox(page), "AlignBox1");
    AlignBox1->addItems(
        {QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    VAlignBox1 = named(new QComboBox(page), "VAlignBox1");
    VAlignBox1->addItems({QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端")});
    WrapCheck1 = named(new QCheckBox(QStringLiteral("自动换行"), page), "WrapCheck1");
    FitBox1 = named(new QComboBox(page), "FitBox1");
    // In the order of TextFit.
    FitBox1->addItems({QStringLiteral("超出部分裁掉"), QStringLiteral("缩小字号以放下"),
        QStringLiteral("自动换行, 行高随内容增加")});
    FitBox1->setToolTip(QStringLiteral("内容超出对象大小时的处理方式"));
    MinFontSize1 = named(new QDoubleSpinBox(page), "MinFontSize1");
    MinFontSize1->setRange(1, 72);
    MinFontSize1->setDecimals(1);
    MinFontSize1->setSuffix(QStringLiteral(" 磅"));
    MinFontSize1->setToolTip(QStringLiteral("缩小字号时最小缩到多少; 仍放不下的部分被裁掉"));
    FrameLeft1 = named(new QCheckBox(QStringLiteral("左"), page), "FrameLeft1");
    FrameTop1 = named(new QCheckBox(QStringLiteral("上"), page), "FrameTop1");
    FrameRight1 = named(new QCheckBox(QStringLiteral("右"), page), "FrameRight1");
    FrameBottom1 = named(new QCheckBox(QStringLiteral("下"), page), "FrameBottom1");
    // Line width runs from 0 to 5 mm in steps of 0.1, with two decimals.
    LineWidth1 = lengthBox("LineWidth1", page, 5);
    LineWidth1->setDecimals(2);
    LineWidth1->setSingleStep(0.1);
    ColorBtn1 = named(new QToolButton(page), "ColorBtn1");
    ColorBtn1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FillBtn1 = named(new QToolButton(page), "FillBtn1");
    FillBtn1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FillClearBtn1 = named(new QToolButton(page), "FillClearBtn1");
    FillClearBtn1->setText(QStringLiteral("透明"));
    ImageFieldBox1 = named(new QComboBox(page), "ImageFieldBox1");
    ImageFieldBox1->setEditable(true);
    ImageFileEdit1 = named(new QLineEdit(page), "ImageFileEdit1");
    ImageEmbedBtn1 = named(new QPushButton(QStringLiteral("嵌入图片..."), page), "ImageEmbedBtn1");
    KeepAspectCheck1 = named(new QCheckBox(QStringLiteral("保持比例"), page), "KeepAspectCheck1");
    BarcodeKindBox1 = named(new QComboBox(page), "BarcodeKindBox1");
    BarcodeKindBox1->addItems({QStringLiteral("Code 128 条形码"), QStringLiteral("QR 二维码")});
    BarcodeTextEdit1 = named(new QLineEdit(page), "BarcodeTextEdit1");
    // The placeholder only shows a sample expression; it is not stored.
    BarcodeTextEdit1->setPlaceholderText(QStringLiteral("[d0.Code]"));
    BarcodeShowTextCheck1
        = named(new QCheckBox(QStringLiteral("在条码下显示内容"), page), "BarcodeShowTextCheck1");

    // Puts the widgets in a margin-less horizontal container ending in a stretch. load later finds
    // that container through a member's parentWidget() to hide the whole row.
    auto row = [page](std::initializer_list<QWidget *> widgets) {
        auto *w = new QWidget(page);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        for (QWidget *x : widgets)
            h->addWidget(x);
        h->addStretch();
        return w;
    };
    form->addRow(QStringLiteral("类型"), ObjectType1);
    form->addRow(QStringLiteral("左"), LeftEdit1);
    form->addRow(QStringLiteral("上"), TopEdit1);
    form->addRow(QStringLiteral("宽"), WidthEdit1);
    form->addRow(QStringLiteral("高"), HeightEdit1);
    form->addRow(QStringLiteral("文本"), TextEdit1);
    form->addRow(QString(), FormatBtn1);
    form->addRow(QStringLiteral("条码类型"), BarcodeKindBox1);
    form->addRow(QStringLiteral("条码内容"), BarcodeTextEdit1);
    form->addRow(QString(), BarcodeShowTextCheck1);
    form->addRow(QStringLiteral("字体"), ObjectFontFamilyBox1);
    form->addRow(QStringLiteral("字号"), ObjectFontSize1);
    form->addRow(QString(), row({BoldCheck1, ItalicCheck1, UnderlineCheck1}));
    form->addRow(QStringLiteral("水平"), AlignBox1);
    form->addRow(QStringLiteral("垂直"), VAlignBox1);
    form->addRow(QString(), WrapCheck1);
    form->addRow(QStringLiteral("放不下时"), FitBox1);
    form->addRow(QStringLiteral("最小字号"), MinFontSize1);
    form->addRow(QStringLiteral("边框"), row({FrameLeft1, FrameTop1, FrameRight1, FrameBottom1}));
    form->addRow(QStringLiteral("线宽"), LineWidth1);
    form->addRow(QStringLiteral("颜色"), ColorBtn1);
    form->addRow(QStringLiteral("底色"), row({FillBtn1, FillClearBtn1}));
    form->addRow(QStringLiteral("图片字段"), ImageFieldBox1);
    form->addRow(QStringLiteral("图片文件"), ImageFileEdit1);
    form->addRow(QString(), row({ImageEmbedBtn1, KeepAspectCheck1}));

    // Each control feeds apply, which rewrites every field of the object from every control,
    // whichever one changed.
    for (QDoubleSpinBox *box :
        {LeftEdit1, TopEdit1, WidthEdit1, HeightEdit1, ObjectFontSize1, MinFontSize1, LineWidth1})
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &ReportPropertyPanel::apply);
    // textChanged also fires on load's setPlainText; apply returns early then because m_loading is
    // set.
    connect(TextEdit1, &QPlainTextEdit::textChanged, this, &ReportPropertyPanel::apply);
    for (QCheckBox *box : {BoldCheck1, ItalicCheck1, UnderlineCheck1, WrapCheck1, FrameLeft1,
             FrameTop1, FrameRight1, FrameBottom1, KeepAspectCheck1, BarcodeShowTextCheck1})
        connect(box, &QCheckBox::toggled, this, &ReportPropertyPanel::apply);
    // textEdited instead of textChanged, so load's setTextKept never reaches apply.
    connect(BarcodeTextEdit1, &QLineEdit::textEdited, this, &ReportPropertyPanel::apply);
    // activated, so load's setCurrentIndex does not call apply.
    for (QComboBox *box : {AlignBox1, VAlignBox1, FitBox1, BarcodeKindBox1})
        connect(box, qOverload<int>(&QComboBox::activated), this, &ReportPropertyPanel::apply);
    connect(ImageFieldBox1, &QComboBox::currentTextChanged, this, &ReportPropertyPanel::apply);
    connect(
        ObjectFontFamilyBox1, &QComboBox::currentTextChanged, this, &ReportPropertyPanel::apply);
    // The file path is taken only when editing ends (Enter or leaving the box), not on each
    // keystroke.
    connect(ImageFileEdit1, &QLineEdit::editingFinished, this, &ReportPropertyPanel::apply);
    connect(ColorBtn1, &QToolButton::clicked, this, [this] { pickColor(false); });
    connect(FillBtn1, &QToolButton::clicked, this, [this] { pickColor(true); });
    // An invalid QColor means no fill. The reload refreshes the swatch and disables this button.
    connect(FillClearBtn1, &QToolButton::clicked, this, [this] {
        if (m_band < 0 || m_object < 0)
            return;
        m_report.bands[m_band].objects[m_object].fill = QColor();
        load();
        announce(QStringLiteral("底色"), QString());
    });
    connect(FormatBtn1, &QPushButton::clicked, this, &ReportPropertyPanel::ChooseFormat);
    connect(ImageEmbedBtn1, &QPushButton::clicked, this, &ReportPropertyPanel::embedImage);
}

// -1 for band selects page setup; a band with object -1 selects the band page. The indices are not
// checked, so they must be valid in m_report.bands, because load indexes them directly.
void ReportPropertyPanel::ShowFor(int band, int object)
{
    m_band = band;
    m_object = object;
    m_stack->setCurrentIndex(band < 0 ? 0 : object < 0 ? 1 : 2);
    load();
}

void ReportPropertyPanel::FocusPage()
{
    // Shows page setup and puts the focus on the paper list.
    ShowFor(-1, -1);
    PaperBox1->setFocus();
}

void ReportPropertyPanel::FocusText()
{
    // A barcode keeps its content in BarcodeTextEdit1, so it takes the focus there; every other
    // selection, including page setup and bands, uses TextEdit1.
    if (m_band >= 0 && m_object >= 0
        && m_report.bands[m_band].objects[m_object].type == ObjectType::Barcode) {
        BarcodeTextEdit1->setFocus();
        BarcodeTextEdit1->selectAll();
        return;
    }
    TextEdit1->setFocus();
    TextEdit1->selectAll();
}

// Saves and restores m_loading because it runs both inside load (already loading) and from
// applyPage (not loading). Setting it to false here would let load's later setValue calls reach
// apply.
void ReportPropertyPanel::loadPage()
{
    const bool loading = m_loading;
    m_loading = true;
    const ReportPageSetup &p = m_report.page;
    // Matches the key without regard to case. An unknown size is added as its own item, with the
    // key as both caption and data, so it stays shown and applyPage reads the same key back.
    int paper = PaperBox1->findData(p.size, Qt::UserRole, Qt::MatchFixedString);
    if (paper < 0) {
        PaperBox1->addItem(p.size, p.size);
        paper = PaperBox1->count() - 1;
    }
    PaperBox1->setCurrentIndex(paper);
    PaperWidth1->setValue(p.paperWidth());
    PaperHeight1->setValue(p.paperHeight());
    // Width and height are typed only for custom paper; for the others they just show the paper's
    // size.
    PaperWidth1->setEnabled(p.isCustom());
    PaperHeight1->setEnabled(p.isCustom());
    OrientationBox1->setCurrentIndex(p.landscape ? 1 : 0);
    MarginLeft1->setValue(p.left);
    MarginTop1->setValue(p.top);
    MarginRight1->setValue(p.right);
    MarginBottom1->setValue(p.bottom);
    m_loading = loading;
}

// Returns while loading, while a refusal is being shown (so a second applyPage cannot run during
// it) and whenever page setup is not the page shown.
void ReportPropertyPanel::applyPage()
{
    if (m_loading || m_refusing || m_band >= 0)
        return;
    // Works on a copy, so a refused value never reaches the template.
    ReportPageSetup p = m_report.page;
    p.size = PaperBox1->currentData().toString();
    const bool landscape = OrientationBox1->currentIndex() == 1;
    // Example, 200 x 100 custom paper: turning it to portrait from landscape swaps it to 100 x
    // 200. Turning it to landscape from portrait keeps it, because it is already wider. With the
    // orientation untouched, typing the width 300 and the height 100 sets landscape because the
    // paper is wider. A square keeps whatever flag it had.
    if (p.isCustom()) {
        // Custom paper is the width and height as typed (switching to it
        // starts from the paper shown); turning it swaps the two.
        p.width = PaperWidth1->value();
        p.height = PaperHeight1->value();
        if (landscape != m_report.page.landscape) {
            if (p.width != p.height && (p.width > p.height) != landscape)
                std::swap(p.width, p.height);
            p.landscape = landscape;
        } else if (p.width != p.height) {
            p.landscape = p.width > p.height;
        }
    } else {
        // Standard paper only takes the orientation; its width and height stay as they were.
        p.landscape = landscape;
    }
    p.left = MarginLeft1->value();
    p.top = MarginTop1->value();
    p.right = MarginRight1->value();
    p.bottom = MarginBottom1->value();

    // A non-empty text names what is wrong. The message is shown, then the controls are reloaded
    // from the unchanged template, which drops the refused value.
    const QString problem = p.problem();
    if (!problem.isEmpty()) {
        m_refusing = true;
        ShowInfo(problem);
        m_refusing = false;
        loadPage();
        return;
    }
    // Nothing changed, for example the same paper chosen again, so no change is announced.
    if (p == m_report.page)
        return;
    m_report.page = p;
    // Reloads so the boxes show the stored setup, for example enabling width and height after
    // switching to Custom.
    loadPage();
    // Emits with an empty control, as announce does for one-off actions, instead of a per-box key.
    emit changed(QStringLiteral("页面设置"), QString());
}

// Keeps m_loading set throughout, so every signal raised by filling the controls is ignored by
// apply and the lambdas.
void ReportPropertyPanel::load()
{
    m_loading = true;
    if (m_band < 0) {
        setTextKept(NameEdit1, m_report.name);
        loadPage();
        // Set only when it differs, like setTextKept, so the editable box is not reset under the
        // user's typing.
        if (FontFamilyBox1->currentText() != m_report.fontFamily)
            FontFamilyBox1->setCurrentText(m_report.fontFamily);
        FontSize1->setValue(m_report.fontSize);
    } else if (m_object < 0) {
        const ReportBand &b = m_report.bands[m_band];
        BandType1->setText(ReportTemplate::bandTypeCaption(b.type));
        BandHeight1->setValue(b.height);
        // Rebuilt on each load from the data's set names. The box is editable, so a band's set
        // that is not in the list is still shown.
        DataSetBox1->clear();
        DataSetBox1->addItems(m_data.dataSetNames());
        DataSetBox1->setCurrentText(b.dataSet);
        KeyFieldEdit1->setText(b.keyField);
        MasterFieldEdit1->setText(b.masterField);
        ConditionEdit1->setText(b.condition);
        NewPageCheck1->setChecked(b.newPage);
        RepeatCheck1->setChecked(b.repeat);
        FirstPageCheck1->setChecked(b.onFirstPage);
        // Only these data band types enable the data set box; the other controls enable by single
        // band types. Disabled controls are still loaded with the band's values.
        const bool data = b.type == BandType::Master || b.type == BandType::Detail
            || b.type == BandType::DetailHeader || b.type == BandType::DetailFooter;
        DataSetBox1->setEnabled(data);
        KeyFieldEdit1->setEnabled(b.type == BandType::Detail);
        MasterFieldEdit1->setEnabled(b.type == BandType::Detail);
        ConditionEdit1->setEnabled(
            b.type == BandType::GroupHeader || b.type == BandType::GroupFooter);
        NewPageCheck1->setEnabled(b.type == BandType::Master || b.type == BandType::GroupHeader);
        RepeatCheck1->setEnabled(
            b.type == BandType::ColumnHeader || b.type == BandType::DetailHeader);
        FirstPageCheck1->setEnabled(
            b.type == BandType::PageHeader || b.type == BandType::PageFooter);
    } else {
        const ReportObject &o = m_report.bands[m_band].objects[m_object];
        // Captions indexed by the cast ObjectType, so their order must follow that enum's order.
        static const char *const types[] = {"文本", "图片", "直线", "矩形", "条码"};
        ObjectType1->setText(QString::fromUtf8(types[static_cast<int>(o.type)]));
        LeftEdit1->setValue(o.x);
        TopEdit1->setValue(o.y);
        WidthEdit1->setValue(o.w);
        HeightEdit1->setValue(o.h);
        TextEdit1->setPlainText(o.text);
        ObjectFontFamilyBox1->setCurrentText(
            o.font.family.isEmpty() ? DefaultFamily : o.font.family);
        ObjectFontSize1->setValue(o.font.size);
        BoldCheck1->setChecked(o.font.bold);
        ItalicCheck1->setChecked(o.font.italic);
        UnderlineCheck1->setChecked(o.font.underline);
        AlignBox1->setCurrentIndex(static_cast<int>(o.align));
        VAlignBox1->setCurrentIndex(static_cast<int>(o.valign));
        WrapCheck1->setChecked(o.wrap);
        FitBox1->setCurrentIndex(static_cast<int>(o.fit));
        MinFontSize1->setValue(o.minFontSize);
        // The minimum size only applies when fitting by shrinking.
        MinFontSize1->setEnabled(o.fit == TextFit::Shrink);
        // Growing always wraps.
        WrapCheck1->setEnabled(o.fit != TextFit::Grow);
        // The frame is a string holding L, T, R and B for the drawn sides; apply rebuilds it in
        // that order.
        FrameLeft1->setChecked(o.frame.contains(QLatin1Char('L')));
        FrameTop1->setChecked(o.frame.contains(QLatin1Char('T')));
        FrameRight1->setChecked(o.frame.contains(QLatin1Char('R')));
        FrameBottom1->setChecked(o.frame.contains(QLatin1Char('B')));
        LineWidth1->setValue(o.lineWidth);
        // The colour button shows a swatch and the colour's name; the fill button shows its clear
        // button's caption when there is no fill.
        ColorBtn1->setIcon(swatch(o.color));
        ColorBtn1->setText(o.color.name());
        FillBtn1->setIcon(swatch(o.fill));
        FillBtn1->setText(o.fill.isValid() ? o.fill.name() : QStringLiteral("透明"));
        FillClearBtn1->setEnabled(o.fill.isValid());
        // An empty first entry stands for no field, followed by every Blob field of every data set
        // as "set.field".
        ImageFieldBox1->clear();
        ImageFieldBox1->addItem(QString());
        for (int s = 0; s < m_data.dataSetCount(); ++s) {
            const TDataSet *set = m_data.dataSetAt(s);
            for (int f = 0; f < set->FieldCount(); ++f)
                if (set->Fields(f)->Kind() == FieldKind::Blob)
                    ImageFieldBox1->addItem(
                        m_data.dataSetName(s) + QLatin1Char('.') + set->Fields(f)->FieldName());
        }
        ImageFieldBox1->setCurrentText(o.field);
        ImageFileEdit1->setText(o.file);
        KeepAspectCheck1->setChecked(o.keepAspect);
        BarcodeKindBox1->setCurrentIndex(static_cast<int>(o.barcode));
        // Filled only for barcodes, so the box is empty for other objects.
        setTextKept(BarcodeTextEdit1, o.type == ObjectType::Barcode ? o.text : QString());
        BarcodeShowTextCheck1->setChecked(o.showText);

        // Rows shown per type. Text, format, alignment and fit are for text. Font is for text and
        // barcodes. Barcode rows are for barcodes. The frame is for text and images. Line width is
        // for everything but barcodes, colour for everything but images, fill for everything but
        // lines, and the image rows for images.
        const bool text = o.type == ObjectType::Text;
        const bool image = o.type == ObjectType::Image;
        const bool barcode = o.type == ObjectType::Barcode;
        for (QWidget *w : {static_cast<QWidget *>(TextEdit1), static_cast<QWidget *>(FormatBtn1),
                 static_cast<QWidget *>(AlignBox1), static_cast<QWidget *>(VAlignBox1),
                 static_cast<QWidget *>(WrapCheck1), static_cast<QWidget *>(FitBox1),
                 static_cast<QWidget *>(MinFontSize1)})
            m_objectForm->setRowVisible(w, text);
        for (QWidget *w :
            {static_cast<QWidget *>(ObjectFontSize1), static_cast<QWidget *>(ObjectFontFamilyBox1),
                static_cast<QWidget *>(BoldCheck1->parentWidget())})
            m_objectForm->setRowVisible(w, text || barcode);
        for (QWidget *w :
            {static_cast<QWidget *>(BarcodeKindBox1), static_cast<QWidget *>(BarcodeTextEdit1),
                static_cast<QWidget *>(BarcodeShowTextCheck1)})
            m_objectForm->setRowVisible(w, barcode);
        m_objectForm->setRowVisible(FrameLeft1->parentWidget(), text || image);
        m_objectForm->setRowVisible(LineWidth1, !barcode);
        m_objectForm->setRowVisible(ColorBtn1, !image);
        m_objectForm->setRowVisible(FillBtn1->parentWidget(), o.type != ObjectType::Line);
        for (QWidget *w :
            {static_cast<QWidget *>(ImageFieldBox1), static_cast<QWidget *>(ImageFileEdit1),
                static_cast<QWidget *>(ImageEmbedBtn1->parentWidget())})
            m_objectForm->setRowVisible(w, image);
    }
    // Cleared rather than restored; loadPage is the nested case that restores.
    m_loading = false;
}

// Page-setup controls have their own handlers, so this only handles a band or an object and
// returns when page setup is shown.
void ReportPropertyPanel::apply()
{
    if (m_loading || m_band < 0)
        return;
    if (m_object < 0) {
        ReportBand &b = m_report.bands[m_band];
        b.height = BandHeight1->value();
        b.dataSet = DataSetBox1->currentText().trimmed();
        b.keyField = KeyFieldEdit1->text().trimmed();
        b.masterField = MasterFieldEdit1->text().trimmed();
        b.condition = ConditionEdit1->text().trimmed();
        b.newPage = NewPageCheck1->isChecked();
        b.repeat = RepeatCheck1->isChecked();
        b.onFirstPage = FirstPageCheck1->isChecked();
    } else {
        ReportObject &o = m_report.bands[m_band].objects[m_object];
        o.x = LeftEdit1->value();
        o.y = TopEdit1->value();
        o.w = WidthEdit1->value();
        o.h = HeightEdit1->value();
        // Each type takes its text from its own editor. The other editor is skipped, so a hidden
        // TextEdit1 does not overwrite a barcode's text.
        if (o.type == ObjectType::Text)
            o.text = TextEdit1->toPlainText();
        else if (o.type == ObjectType::Barcode)
            o.text = BarcodeTextEdit1->text();
        // The remaining fields are written whatever the type. Their hidden controls were filled
        // from this same object by load, so they carry its values back unchanged.
        o.barcode = static_cast<BarcodeKind>(BarcodeKindBox1->currentIndex());
        o.showText = BarcodeShowTextCheck1->isChecked();
        const QString family = ObjectFontFamilyBox1->currentText().trimmed();
        // The default entry is stored as an empty family.
        o.font.family = family == DefaultFamily ? QString() : family;
        o.font.size = ObjectFontSize1->value();
        o.font.bold = BoldCheck1->isChecked();
        o.font.italic = ItalicCheck1->isChecked();
        o.font.underline = UnderlineCheck1->isChecked();
        o.align = static_cast<HAlign>(AlignBox1->currentIndex());
        o.valign = static_cast<VAlign>(VAlignBox1->currentIndex());
        o.wrap = WrapCheck1->isChecked();
        o.fit = static_cast<TextFit>(FitBox1->currentIndex());
        o.minFontSize = MinFontSize1->value();
        o.frame.clear();
        if (FrameLeft1->isChecked())
            o.frame += QLatin1Char('L');
        if (FrameTop1->isChecked())
            o.frame += QLatin1Char('T');
        if (FrameRight1->isChecked())
            o.frame += QLatin1Char('R');
        if (FrameBottom1->isChecked())
            o.frame += QLatin1Char('B');
        o.lineWidth = LineWidth1->value();
        o.field = ImageFieldBox1->currentText().trimmed();
        o.file = ImageFileEdit1->text().trimmed();
        o.keepAspect = KeepAspectCheck1->isChecked();
    }
    // The control whose signal called apply; it is null when apply is called directly, and the key
    // is then empty.
    const QObject *control = sender();
    announce(QStringLiteral("修改属性"), control ? control->objectName() : QString());
}

void ReportPropertyPanel::announce(const QString &what, const QString &control)
{
    // Typing in one box for one object or band is one step to undo.
    emit changed(what,
        control.isEmpty() ? QString()
                          : QStringLiteral("%1@%2.%3").arg(control).arg(m_band).arg(m_object));
}

// Only for an object. The fill starts from white when there is none. A cancelled dialog gives an
// invalid colour and changes nothing, so a fill is removed only through FillClearBtn1.
void ReportPropertyPanel::pickColor(bool fill)
{
    if (m_band < 0 || m_object < 0)
        return;
    ReportObject &o = m_report.bands[m_band].objects[m_object];
    const QColor initial = fill ? (o.fill.isValid() ? o.fill : QColor(Qt::white)) : o.color;
    const QString title = fill ? QStringLiteral("底色") : QStringLiteral("颜色");
    const QColor chosen = colorAsker ? colorAsker(this, initial, title)
                                     : QColorDialog::getColor(initial, this, title);
    if (!chosen.isValid())
        return;
    (fill ? o.fill : o.color) = chosen;
    // Reloads first so the swatches show the new colour before the change is announced.
    load();
    announce(title, QString());
}

// Works on the expression under TextEdit1's cursor, or else the first one. Its inside is split at
// the first '|' into the expression and the format: "[d0.Price | 0.00]" gives "d0.Price" and
// "0.00".
bool ReportPropertyPanel::ChooseFormat()
{
    if (m_band < 0 || m_object < 0)
        return false;
    ReportObject &o = m_report.bands[m_band].objects[m_object];
    if (o.type != ObjectType::Text)
        return false;
    int start = 0, length = 0;
    if (!expressionAt(o.text, TextEdit1->textCursor().position(), &start, &length)) {
        ShowInfo(
            QStringLiteral("这个文本中没有字段或表达式. 请先插入一个字段, 例如 [d0.Birthday]."));
        return false;
    }
    const QString inner = o.text.mid(start, length);
    const int bar = static_cast<int>(inner.indexOf(QLatin1Char('|')));
    const QString expression = (bar < 0 ? inner : inner.left(bar)).trimmed();
    const QString format = bar < 0 ? QString() : inner.mid(bar + 1).trimmed();

    // A sample of what the expression prints, so the dialog shows the effect.
    QVariant sample;
    // Checked in this order. A '(' after the first character is taken as a call and gets a number,
    // so "Sum(d0.Price)" gets 12345.678. Next come Date and Time in any case, then "set.field",
    // and last a variable or 12.
    const int dot = static_cast<int>(expression.indexOf(QLatin1Char('.')));
    const int paren = static_cast<int>(expression.indexOf(QLatin1Char('(')));
    if (paren > 0) {
        sample = 12345.678;
    } else if (expression.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0) {
        sample = QDateTime::currentDateTime();
    } else if (expression.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0) {
        sample = QTime::currentTime();
    } else if (dot > 0) {
        const TDataSet *set = m_data.dataSet(expression.left(dot));
        const TField *field = set ? set->FindField(expression.mid(dot + 1)) : nullptr;
        if (field) {
            // Takes the first non-null value among the first 100 records. If none is found, a
            // fixed date or number is used by the field's kind. An unknown set or field, or
            // another kind, leaves the sample empty.
            for (int r = 0; r < set->RecordCount() && r < 100 && !sample.isValid(); ++r)
                if (!set->IsNullAt(r, field->Index()))
                    sample = set->ValueAt(r, field->Index());
            if (!sample.isValid()) {
                if (field->Kind() == FieldKind::DateTime)
                    sample = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
                else if (field->Kind() == FieldKind::Integer || field->Kind() == FieldKind::Float)
                    sample = 12345.678;
            }
        }
    } else {
        QString value;
        if (m_data.variable(expression, &value))
            sample = value;
        else
            sample = 12;
    }

    // When the dialog is accepted, only the inside of the brackets is replaced, so the brackets
    // stay. An empty format drops the '|'. "[d0.Price]" with the chosen "0.00" becomes
    // "[d0.Price|0.00]", and the expression loses any surrounding spaces.
    ReportFormatDialog dialog(expression, sample, format, this);
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    const QString chosen = dialog.Format();
    o.text.replace(
        start, length, chosen.isEmpty() ? expression : expression + QLatin1Char('|') + chosen);
    load();
    announce(QStringLiteral("数据格式"), QString());
    return true;
}

void ReportPropertyPanel::embedImage()
{
    if (m_band < 0 || m_object < 0)
        return;
    // The replaceable asker, or else the file chooser limited to image types; an empty path, as
    // from a cancel, does nothing.
    const QString path = imageFileAsker
        ? imageFileAsker(this)
        : fileChooser().openFile(QStringLiteral("选择图片"),
            QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif);;所有文件 (*)"), QString());
    if (!path.isEmpty())
        EmbedImageFile(path);
}

// Reads the whole file and stores it in the object only if QmPicture::Decode gives a non-null
// picture. It then clears the object's file and field. Each failure shows its reason and leaves
// the object unchanged.
bool ReportPropertyPanel::EmbedImageFile(const QString &path)
{
    if (m_band < 0 || m_object < 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowInfo(QStringLiteral("无法读取文件 %1.").arg(path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (QmPicture::Decode(bytes).isNull()) {
        ShowInfo(QStringLiteral("%1 不是能识别的图片(JPEG, PNG, BMP, GIF).").arg(path));
        return false;
    }
    ReportObject &o = m_report.bands[m_band].objects[m_object];
    o.data = bytes;
    o.file.clear();
    o.field.clear();
    load();
    announce(QStringLiteral("嵌入图片"), QString());
    return true;
}

// Both setters return the asker they replace, so a caller can put it back; an empty asker brings
// back the real dialog. The change holds for every panel.
ReportPropertyPanel::ColorAsker ReportPropertyPanel::SetColorAsker(ColorAsker asker)
{
    ColorAsker previous = colorAsker;
    colorAsker = std::move(asker);
    return previous;
}

ReportPropertyPanel::ImageFileAsker ReportPropertyPanel::SetImageFileAsker(ImageFileAsker asker)
{
    ImageFileAsker previous = imageFileAsker;
    imageFileAsker = std::move(asker);
    return previous;
}
