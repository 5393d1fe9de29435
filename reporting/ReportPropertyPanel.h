#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QColor;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class ReportData;
class ReportTemplate;

// The designer's property editor: the page setup when nothing is selected,
// a band's settings, or an object's position, text, font, colours, frame,
// picture and barcode. Every edit goes straight into the template and is
// announced by changed() with the control as merge key (typing in one box
// undoes as one step), except a page setup that could not be printed: that
// one is refused with a message and the controls show the page as it was,
// so the template always reads back as it was saved.
class ReportPropertyPanel : public QWidget
{
    Q_OBJECT
public:
    ReportPropertyPanel(ReportTemplate &report, const ReportData &data, QWidget *parent = nullptr);

    // Shows the properties of object (band -1: the page; object -1: the band).
    void ShowFor(int band, int object);
    // Puts the focus into the text of the object shown (what a barcode
    // encodes).
    void FocusText();
    // Shows the page setup and puts the focus on the paper.
    void FocusPage();
    // Asks how the expression at the text's cursor (else its first one)
    // prints, with the usual date and number formats and a sample; false
    // when there is none or the user cancels.
    bool ChooseFormat();
    // Keeps the picture file's bytes in the image object shown; false when
    // it cannot be read (the user is told).
    bool EmbedImageFile(const QString &path);

    // The file-open dialog of "嵌入图片..."; returns the chosen path or an
    // empty text. Replaceable for tests (nullptr restores the dialog).
    using ImageFileAsker = std::function<QString(QWidget *parent)>;
    static ImageFileAsker SetImageFileAsker(ImageFileAsker asker);
    // The colour dialog of the colour buttons: the colour chosen, or an
    // invalid one when cancelled. Replaceable for tests (nullptr restores
    // the dialog).
    using ColorAsker
        = std::function<QColor(QWidget *parent, const QColor &initial, const QString &title)>;
    static ColorAsker SetColorAsker(ColorAsker asker);

    // Page
    QLineEdit *NameEdit1;
    QComboBox *PaperBox1;
    QDoubleSpinBox *PaperWidth1;
    QDoubleSpinBox *PaperHeight1;
    QComboBox *OrientationBox1;
    QDoubleSpinBox *MarginLeft1;
    QDoubleSpinBox *MarginTop1;
    QDoubleSpinBox *MarginRight1;
    QDoubleSpinBox *MarginBottom1;
    QComboBox *FontFamilyBox1;
    QDoubleSpinBox *FontSize1;
    // Band
    QLabel *BandType1;
    QDoubleSpinBox *BandHeight1;
    QComboBox *DataSetBox1;
    QLineEdit *KeyFieldEdit1;
    QLineEdit *MasterFieldEdit1;
    QLineEdit *ConditionEdit1;
    QCheckBox *NewPageCheck1;
    QCheckBox *RepeatCheck1;
    QCheckBox *FirstPageCheck1;
    // Object
    QLabel *ObjectType1;
    QDoubleSpinBox *LeftEdit1;
    QDoubleSpinBox *TopEdit1;
    QDoubleSpinBox *WidthEdit1;
    QDoubleSpinBox *HeightEdit1;
    QPlainTextEdit *TextEdit1;
    QPushButton *FormatBtn1;
    QComboBox *ObjectFontFamilyBox1;
    QDoubleSpinBox *ObjectFontSize1;
    QCheckBox *BoldCheck1;
    QCheckBox *ItalicCheck1;
    QCheckBox *UnderlineCheck1;
    QComboBox *AlignBox1;
    QComboBox *VAlignBox1;
    QCheckBox *WrapCheck1;
    QComboBox *FitBox1;
    QDoubleSpinBox *MinFontSize1;
    QCheckBox *FrameLeft1;
    QCheckBox *FrameTop1;
    QCheckBox *FrameRight1;
    QCheckBox *FrameBottom1;
    QDoubleSpinBox *LineWidth1;
    QToolButton *ColorBtn1;
    QToolButton *FillBtn1;
    QToolButton *FillClearBtn1;
    QComboBox *ImageFieldBox1;
    QLineEdit *ImageFileEdit1;
    QPushButton *ImageEmbedBtn1;
    QCheckBox *KeepAspectCheck1;
    QComboBox *BarcodeKindBox1;
    QLineEdit *BarcodeTextEdit1;
    QCheckBox *BarcodeShowTextCheck1;

signals:
    // what: the change as the undo list names it.
    void changed(const QString &what, const QString &mergeKey);

private:
    void buildPage(QWidget *page);
    void buildBand(QWidget *page);
    void buildObject(QWidget *page);
    void load();
    void loadPage();
    void applyPage();
    void apply();
    void embedImage();
    void pickColor(bool fill);
    void announce(const QString &what, const QString &control);

    ReportTemplate &m_report;
    const ReportData &m_data;
    QStackedWidget *m_stack;
    QFormLayout *m_objectForm = nullptr;
    int m_band = -1;
    int m_object = -1;
    bool m_loading = false;
    // A refusal's message box is open: the focus it takes must not apply the
    // refused value again.
    bool m_refusing = false;
};
