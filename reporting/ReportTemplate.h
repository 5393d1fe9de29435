#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVector>

// The banded report template the program designs, stores and prints: page
// setup, a base font and a list of bands holding placed objects. All lengths
// are millimetres; object positions are relative to their band's top left.
// Stored as versioned JSON (see TEMPLATE_FORMAT.md); reading accepts every
// older version and refuses newer ones.

enum class BandType {
    ReportTitle,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Master,
    DetailHeader,
    Detail,
    DetailFooter,
    GroupFooter,
    Summary,
    PageFooter,
};

enum class ObjectType { Text, Image, Line, Rect, Barcode };

// The symbologies a barcode object draws.
enum class BarcodeKind { Code128, Qr };

enum class HAlign { Left, Center, Right };

// What a text does when its value does not fit its box: it is cut at the box,
// its font shrinks until it fits (down to minFontSize), or it wraps and its
// band grows as tall as it needs.
enum class TextFit { Clip, Shrink, Grow };
enum class VAlign { Top, Middle, Bottom };

// A font relative to the template's base font: an empty family or a size of
// 0 take the base one.
struct ReportFont
{
    QString family;
    double size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const ReportFont &o) const
    {
        return family == o.family && size == o.size && bold == o.bold && italic == o.italic
            && underline == o.underline;
    }
};

struct ReportObject
{
    ObjectType type = ObjectType::Text;
    double x = 0, y = 0, w = 20, h = 6;

    // Text, and what a barcode encodes: literals mixed with [expressions].
    QString text;
    ReportFont font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    // Lines break at the box's width (Grow always wraps).
    bool wrap = true;
    TextFit fit = TextFit::Clip;
    // Shrink goes no smaller than this, in points; beyond it the text is cut.
    static constexpr double DefaultMinFontSize = 6;
    double minFontSize = DefaultMinFontSize;
    QColor color = Qt::black;
    QColor fill; // invalid: transparent

    // Sides framed, any of "LTRB"; lines and rectangles are always drawn.
    QString frame;
    double lineWidth = 0.2;

    // Image: a field holding picture bytes ("d1.Photo"), a file, or the
    // picture's bytes kept in the template.
    QString field;
    QString file;
    QByteArray data;
    bool keepAspect = true;

    // Barcode: the symbology, and whether the encoded text prints under it
    // (in the object's font).
    BarcodeKind barcode = BarcodeKind::Code128;
    bool showText = true;

    bool operator==(const ReportObject &o) const;
};

struct ReportBand
{
    BandType type = BandType::Master;
    double height = 8;
    // Master, Detail, DetailHeader, DetailFooter: the data set ("d0").
    QString dataSet;
    // Detail: its rows are those whose keyField equals masterField of the
    // current master row; without a keyField, all of them.
    QString keyField;
    QString masterField;
    // GroupHeader, GroupFooter: the expression whose change starts a group
    // ("d0.DutyDeptName"); a footer closes the header of the same condition.
    QString condition;
    // Master, GroupHeader: start a new page (not before the first one).
    bool newPage = false;
    // ColumnHeader, DetailHeader: printed again at the top of a continued page.
    bool repeat = true;
    // PageHeader, PageFooter: printed on the first page as well.
    bool onFirstPage = true;
    QVector<ReportObject> objects;

    bool operator==(const ReportBand &o) const;
};

struct ReportPageSetup
{
    // Sides of the paper, margins, and the least printable area a page keeps.
    static constexpr double MinPaper = 10;
    static constexpr double MaxPaper = 2000;
    static constexpr double MaxMargin = 100;
    static constexpr double MinPrintable = 10;

    // "A4", "A5", "B5", "Letter", "Legal" or "Custom" (then width x height).
    QString size = QStringLiteral("A4");
    // Custom paper is printed width x height as given; landscape then only
    // says which side is longer.
    bool landscape = false;
    double width = 210, height = 297;
    double left = 15, top = 12, right = 15, bottom = 12;

    bool isCustom() const;
    // The paper's size in millimetres in the chosen orientation.
    double paperWidth() const;
    double paperHeight() const;
    double printableWidth() const { return paperWidth() - left - right; }
    // Why pages of this setup cannot be printed (paper or margins out of
    // range, margins that leave too little paper), in Chinese; empty when
    // they can.
    QString problem() const;

    bool operator==(const ReportPageSetup &o) const;
};

class ReportTemplate
{
public:
    static const int FormatVersion = 1;
    static const QString DefaultFontFamily;

    QString name;
    ReportPageSetup page;
    QString fontFamily = DefaultFontFamily;
    double fontSize = 9;
    QVector<ReportBand> bands;

    bool isEmpty() const { return bands.isEmpty(); }
    void clear();

    // The bands of a type, in template order.
    QVector<int> bandsOf(BandType type) const;
    int firstBandOf(BandType type) const;

    QByteArray toJson() const;
    // False with *error set when the bytes are no template of ours, one of a
    // newer version, or one whose page setup cannot be printed; *this is left
    // unchanged then.
    bool fromJson(const QByteArray &json, QString *error);
    // False with *error set when fromJson would refuse what toJson writes,
    // so nothing is stored that cannot be opened again.
    bool canStore(QString *error) const;
    // Empty bytes read as an empty template.
    static ReportTemplate fromBlob(const QByteArray &blob, QString *error, bool *ok);

    // Objects alone, as the designer's clipboard holds them: the same JSON as
    // in a template's band. Reading refuses what a band would refuse.
    static QByteArray objectsToJson(const QVector<ReportObject> &objects);
    static bool objectsFromJson(
        const QByteArray &json, QVector<ReportObject> *objects, QString *error);

    bool saveToFile(const QString &path, QString *error) const;
    bool loadFromFile(const QString &path, QString *error);

    bool operator==(const ReportTemplate &o) const;
    bool operator!=(const ReportTemplate &o) const { return !(*this == o); }

    static QString bandTypeKey(BandType type);
    static bool bandTypeFromKey(const QString &key, BandType *type);
    // The caption the designer shows ("页眉", "主数据", ...).
    static QString bandTypeCaption(BandType type);
    static QString barcodeKindKey(BarcodeKind kind);
    static QString textFitKey(TextFit fit);
    static bool textFitFromKey(const QString &key, TextFit *fit);
    static bool barcodeKindFromKey(const QString &key, BarcodeKind *kind);
};
