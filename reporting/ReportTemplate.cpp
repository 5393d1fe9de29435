/*
 * Reads and writes report templates as JSON, and checks their page setup. Writing emits each value
 * only where it differs from the default that reading falls back to, so a file written here reads
 * back to the same template. Reading builds into a fresh template and assigns it only when the
 * whole file parsed, so a failed load leaves the target unchanged. Shared lookup tables map band
 * types, object types, alignments, text fit rules and barcode kinds to their file keys. The same
 * object encoding serves both whole templates and bare object lists.
 */
#include "ReportTemplate.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <utility>

// Used by fromJson when the file's font has no family.
const QString ReportTemplate::DefaultFontFamily = QStringLiteral("Noto Sans CJK SC");

namespace {

// Stamped as "format" on every document written here; both readers refuse any document whose
// format differs.
const QString FormatName = QStringLiteral("qmreport");

// One row per band type: the key written to files and the caption shown to users.
struct BandKey
{
    BandType type;
    const char *key;
    const char *caption;
};

// bandTypeKey, bandTypeFromKey and bandTypeCaption all search this table in order. A type missing
// here writes an empty key, and a file key missing here makes the load fail.
const BandKey BandKeys[] = {
    {BandType::ReportTitle, "reportTitle", "报表标题"},
    {BandType::PageHeader, "pageHeader", "页眉"},
    {BandType::ColumnHeader, "columnHeader", "列标题"},
    {BandType::GroupHeader, "groupHeader", "分组头"},
    {BandType::Master, "master", "主数据"},
    {BandType::DetailHeader, "detailHeader", "明细头"},
    {BandType::Detail, "detail", "明细数据"},
    {BandType::DetailFooter, "detailFooter", "明细尾"},
    {BandType::GroupFooter, "groupFooter", "分组尾"},
    {BandType::Summary, "summary", "报表合计"},
    {BandType::PageFooter, "pageFooter", "页脚"},
};

// A named paper in millimetres.
struct PaperSize
{
    const char *name;
    double width, height;
};

// Sizes are listed upright; paperWidth and paperHeight take the smaller or larger side, so a row's
// order of width and height does not matter. Names are matched ignoring letter case.
const PaperSize PaperSizes[] = {
    {"A4", 210, 297},
    {"A5", 148, 210},
    {"B5", 176, 250},
    {"Letter", 215.9, 279.4},
    {"Legal", 215.9, 355.6},
};

// An invalid colour becomes an empty string; objectFrom reads that back as an invalid colour and
// turns it into black.
QString colorText(const QColor &c)
{
    return c.isValid() ? c.name(QColor::HexRgb) : QString();
}

// Writes only the fields set away from their empty, zero or false state. A font that inherits
// everything therefore gives an empty object, which the callers leave out of the file.
QJsonObject fontJson(const ReportFont &f)
{
    QJsonObject o;
    if (!f.family.isEmpty())
        o[QLatin1String("family")] = f.family;
    if (f.size > 0)
        o[QLatin1String("size")] = f.size;
    if (f.bold)
        o[QLatin1String("bold")] = true;
    if (f.italic)
        o[QLatin1String("italic")] = true;
    if (f.underline)
        o[QLatin1String("underline")] = true;
    return o;
}

// Missing keys read as empty family, size 0 and false, the same values fontJson leaves out, so a
// round trip keeps the font. A missing "font" value reads as an empty object, giving all defaults.
ReportFont fontFrom(const QJsonObject &o)
{
    ReportFont f;
    f.family = o.value(QLatin1String("family")).toString();
    f.size = o.value(QLatin1String("size")).toDouble();
    f.bold = o.value(QLatin1String("bold")).toBool();
    f.italic = o.value(QLatin1String("italic")).toBool();
    f.underline = o.value(QLatin1String("underline")).toBool();
    return f;
}

// The return after the switch covers a value outside the enum.
const char *objectKey(ObjectType t)
{
    switch (t) {
    case ObjectType::Text:
        return "text";
    case ObjectType::Image:
        return "image";
    case ObjectType::Line:
        return "line";
    case ObjectType::Rect:
        return "rect";
    case ObjectType::Barcode:
        return "barcode";
    }
    return "text";
}

// Matches the key exactly, with letter case counting, unlike the fit and barcode keys. *t is left
// unchanged when nothing matches.
bool objectFromKey(const QString &key, ObjectType *t)
{
    for (ObjectType c : {ObjectType::Text, ObjectType::Image, ObjectType::Line, ObjectType::Rect,
             ObjectType::Barcode}) {
        if (key == QLatin1String(objectKey(c))) {
            *t = c;
            return true;
        }
    }
    return false;
}

// Left is the fallback in alignFrom, so objectJson omits it.
QString alignKey(HAlign a)
{
    return a == HAlign::Center ? QStringLiteral("center")
        : a == HAlign::Right   ? QStringLiteral("right")
                               : QStringLiteral("left");
}

// Any missing or unknown string reads as Left.
HAlign alignFrom(const QString &s)
{
    return s == QLatin1String("center") ? HAlign::Center
        : s == QLatin1String("right")   ? HAlign::Right
                                        : HAlign::Left;
}

// Middle is the fallback in valignFrom, so objectJson omits it.
QString valignKey(VAlign a)
{
    return a == VAlign::Top   ? QStringLiteral("top")
        : a == VAlign::Bottom ? QStringLiteral("bottom")
                              : QStringLiteral("middle");
}

// Any missing or unknown string reads as Middle.
VAlign valignFrom(const QString &s)
{
    return s == QLatin1String("top")   ? VAlign::Top
        : s == QLatin1String("bottom") ? VAlign::Bottom
                                       : VAlign::Middle;
}

// Millimetres are written to a hundredth, so a file reads back to the values
// the designer showed.
double mm(double v)
{
    // For example, 12.3456 becomes 1234.56, rounds to 1235 and gives 12.35.
    return qRound64(v * 100) / 100.0;
}

// Geometry and type are always written. The other keys are written only for the types that use
// them, and only when they differ from what objectFrom assumes when the key is absent.
QJsonObject objectJson(const ReportObject &ob)
{
    QJsonObject o;
    o[QLatin1String("type")] = QLatin1String(objectKey(ob.type));
    o[QLatin1String("x")] = mm(ob.x);
    o[QLatin1String("y")] = mm(ob.y);
    o[QLatin1String("w")] = mm(ob.w);
    o[QLatin1String("h")] = mm(ob.h);
    // A default-constructed object supplies the reference colour and line width that decide
    // whether those keys are written.
    const ReportObject defaults;
    switch (ob.type) {
    case ObjectType::Text: {
        o[QLatin1String("text")] = ob.text;
        const QJsonObject f = fontJson(ob.font);
        if (!f.isEmpty())
            o[QLatin1String("font")] = f;
        if (ob.align != HAlign::Left)
            o[QLatin1String("align")] = alignKey(ob.align);
        if (ob.valign != VAlign::Middle)
            o[QLatin1String("valign")] = valignKey(ob.valign);
        // objectFrom treats a missing "wrap" as true, so only false is stored.
        if (!ob.wrap)
            o[QLatin1String("wrap")] = false;
        // A missing "fit" reads as Clip, so Clip is never written.
        if (ob.fit != TextFit::Clip)
            o[QLatin1String("fit")] = ReportTemplate::textFitKey(ob.fit);
        // Programs that know only "grow" keep growing such a band.
        if (ob.fit == TextFit::Grow)
            o[QLatin1String("grow")] = true;
        // Stored only where Shrink uses it, and only when it differs from the default that
        // objectFrom falls back to.
        if (ob.fit == TextFit::Shrink && ob.minFontSize != ReportObject::DefaultMinFontSize)
            o[QLatin1String("minFontSize")] = ob.minFontSize;
        if (ob.color != defaults.color)
            o[QLatin1String("color")] = colorText(ob.color);
        break;
    }
    case ObjectType::Image:
        if (!ob.field.isEmpty())
            o[QLatin1String("field")] = ob.field;
        if (!ob.file.isEmpty())
            o[QLatin1String("file")] = ob.file;
        // Embedded picture bytes are stored as Base64 text; objectFrom decodes them with
        // fromBase64.
        if (!ob.data.isEmpty())
            o[QLatin1String("data")] = QString::fromLatin1(ob.data.toBase64());
        // objectFrom treats a missing "keepAspect" as true.
        if (!ob.keepAspect)
            o[QLatin1String("keepAspect")] = false;
        break;
    case ObjectType::Line:
    case ObjectType::Rect:
        if (ob.color != defaults.color)
            o[QLatin1String("color")] = colorText(ob.color);
        break;
    case ObjectType::Barcode: {
        o[QLatin1String("kind")] = ReportTemplate::barcodeKindKey(ob.barcode);
        o[QLatin1String("text")] = ob.text;
        if (!ob.showText)
            o[QLatin1String("showText")] = false;
        const QJsonObject f = fontJson(ob.font);
        if (!f.isEmpty())
            o[QLatin1String("font")] = f;
        if (ob.color != defaults.color)
            o[QLatin1String("color")] = colorText(ob.color);
        break;
    }
    }
    // Fill is written for every type except Line, and only when valid, so an invalid fill reads
    // back as absent.
    if (ob.fill.isValid() && ob.type != ObjectType::Line)
        o[QLatin1String("fill")] = colorText(ob.fill);
    // Frame sides are kept only for Text and Image objects.
    if (!ob.frame.isEmpty() && (ob.type == ObjectType::Text || ob.type == ObjectType::Image))
        o[QLatin1String("frame")] = ob.frame;
    // Written for any type when it differs from the default, rounded like the geometry.
    if (ob.lineWidth != defaults.lineWidth)
        o[QLatin1String("lineWidth")] = mm(ob.lineWidth);
    return o;
}

// Keeps only the sides L, T, R and B, upper case, each once, in that fixed order; any other
// character is dropped. For example, "btl" gives "LTB".
QString normalisedFrame(const QString &frame)
{
    QString out;
    for (QChar side : {QLatin1Char('L'), QLatin1Char('T'), QLatin1Char('R'), QLatin1Char('B')})
        if (frame.contains(side, Qt::CaseInsensitive))
            out += side;
    return out;
}

// Reads every key whatever the type, so unused values still reach the object. Missing keys take
// the reader's defaults. Only an unknown type or an unknown barcode kind fails; *ob may then be
// half filled.
bool objectFrom(const QJsonObject &o, ReportObject *ob, QString *error)
{
    // The type is read first, so an unknown type stops before any other field is read.
    if (!objectFromKey(o.value(QLatin1String("type")).toString(), &ob->type)) {
        *error = QStringLiteral("未知的报表对象类型 \"%1\"")
                     .arg(o.value(QLatin1String("type")).toString());
        return false;
    }
    ob->x = o.value(QLatin1String("x")).toDouble();
    ob->y = o.value(QLatin1String("y")).toDouble();
    // Width and height fall back to the values the object already holds, which for a fresh object
    // are its defaults.
    ob->w = o.value(QLatin1String("w")).toDouble(ob->w);
    ob->h = o.value(QLatin1String("h")).toDouble(ob->h);
    ob->text = o.value(QLatin1String("text")).toString();
    ob->font = fontFrom(o.value(QLatin1String("font")).toObject());
    ob->align = alignFrom(o.value(QLatin1String("align")).toString());
    ob->valign = valignFrom(o.value(QLatin1String("valign")).toString());
    ob->wrap = o.value(QLatin1String("wrap")).toBool(true);
    // Templates from before the fit rule say only whether the band grows;
    // the others were cut at their box. A rule this program does not know
    // cuts too, so nothing is drawn outside the box.
    ob->fit = o.value(QLatin1String("grow")).toBool(false) ? TextFit::Grow : TextFit::Clip;
    if (o.contains(QLatin1String("fit"))
        && !ReportTemplate::textFitFromKey(o.value(QLatin1String("fit")).toString(), &ob->fit))
        ob->fit = TextFit::Clip;
    // Clamped to 1–72 points: 0.5 reads as 1 and 100 as 72.
    ob->minFontSize = qBound(1.0,
        o.value(QLatin1String("minFontSize")).toDouble(ReportObject::DefaultMinFontSize), 72.0);
    // A missing key keeps the object's colour; an unparsable or empty name ends up black through
    // the next check.
    if (o.contains(QLatin1String("color")))
        ob->color = QColor(o.value(QLatin1String("color")).toString());
    if (!ob->color.isValid())
        ob->color = Qt::black;
    // Read only when present. An unparsable name leaves an invalid fill, which objectJson then
    // omits.
    if (o.contains(QLatin1String("fill")))
        ob->fill = QColor(o.value(QLatin1String("fill")).toString());
    ob->frame = normalisedFrame(o.value(QLatin1String("frame")).toString());
    ob->lineWidth = o.value(QLatin1String("lineWidth")).toDouble(ob->lineWidth);
    ob->field = o.value(QLatin1String("field")).toString();
    ob->file = o.value(QLatin1String("file")).toString();
    ob->data = QByteArray::fromBase64(o.value(QLatin1String("data")).toString().toLatin1());
    ob->keepAspect = o.value(QLatin1String("keepAspect")).toBool(true);
    // The kind is checked only for barcodes. A missing kind means code128, and the match ignores
    // letter case.
    if (ob->type == ObjectType::Barcode) {
        const QString kind = o.value(QLatin1String("kind")).toString(QStringLiteral("code128"));
        if (!ReportTemplate::barcodeKindFromKey(kind, &ob->barcode)) {
            *error = QStringLiteral("未知的条码类型 \"%1\".").arg(kind);
            return false;
        }
    }
    ob->showText = o.value(QLatin1String("showText")).toBool(true);
    return true;
}

} // namespace

// Compares every stored field. Doubles are compared exactly, so values that differ below the
// hundredth written to files still count as different.
bool ReportObject::operator==(const ReportObject &o) const
{
    return type == o.type && x == o.x && y == o.y && w == o.w && h == o.h && text == o.text
        && font == o.font && align == o.align && valign == o.valign && wrap == o.wrap
        && fit == o.fit && minFontSize == o.minFontSize && color == o.color && fill == o.fill
        && frame == o.frame && lineWidth == o.lineWidth && field == o.field && file == o.file
        && data == o.data && keepAspect == o.keepAspect && barcode == o.barcode
        && showText == o.showText;
}

// Objects are compared in order, so the same objects in another order make the bands unequal.
bool ReportBand::operator==(const ReportBand &o) const
{
    return type == o.type && height == o.height && dataSet == o.dataSet && keyField == o.keyField
        && masterField == o.masterField && condition == o.condition && newPage == o.newPage
        && repeat == o.repeat && onFirstPage == o.onFirstPage && objects == o.objects;
}

// Compared ignoring letter case, so "custom" also counts.
bool ReportPageSetup::isCustom() const
{
    return size.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0;
}

// Custom paper returns its stored width without turning. Named paper takes the table's sides, or
// the stored ones for an unknown name, and landscape picks the longer side: A4 landscape is 297
// wide. An unknown name with stored 100 × 200 in landscape gives 200.
double ReportPageSetup::paperWidth() const
{
    if (isCustom())
        return width;
    double w = width, h = height;
    for (const PaperSize &p : PaperSizes) {
        if (size.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
            w = p.width;
            h = p.height;
        }
    }
    return landscape ? qMax(w, h) : qMin(w, h);
}

// Mirrors paperWidth: landscape picks the shorter side, so A4 landscape is 210 high.
double ReportPageSetup::paperHeight() const
{
    if (isCustom())
        return height;
    double w = width, h = height;
    for (const PaperSize &p : PaperSizes) {
        if (size.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
            w = p.width;
            h = p.height;
        }
    }
    return landscape ? qMin(w, h) : qMax(w, h);
}

// Returns the first failing check as a message, or an empty string when the setup is usable. Paper
// size comes first, then each margin, then the printable width and height. The negated comparisons
// also reject NaN values.
QString ReportPageSetup::problem() const
{
    const double w = paperWidth(), h = paperHeight();
    if (!(w >= MinPaper && w <= MaxPaper && h >= MinPaper && h <= MaxPaper))
        return QStringLiteral("纸张的宽度和高度须在 %1 到 %2 毫米之间.")
            .arg(MinPaper)
            .arg(MaxPaper);
    for (double margin : {left, top, right, bottom})
        if (!(margin >= 0 && margin <= MaxMargin))
            return QStringLiteral("页边距须在 0 到 %1 毫米之间.").arg(MaxMargin);
    if (w - left - right < MinPrintable)
        return QStringLiteral("左右页边距太大: 纸宽 %1 毫米, 左右页边距共 %2 毫米, "
                              "至少要留出 %3 毫米宽的打印区域.")
            .arg(w)
            .arg(left + right)
            .arg(MinPrintable);
    if (h - top - bottom < MinPrintable)
        return QStringLiteral("上下页边距太大: 纸高 %1 毫米, 上下页边距共 %2 毫米, "
                              "至少要留出 %3 毫米高的打印区域.")
            .arg(h)
            .arg(top + bottom)
            .arg(MinPrintable);
    return QString();
}

// Compares the stored fields, not the computed paper size, so "A4" and "a4" are unequal.
bool ReportPageSetup::operator==(const ReportPageSetup &o) const
{
    return size == o.size && landscape == o.landscape && width == o.width && height == o.height
        && left == o.left && top == o.top && right == o.right && bottom == o.bottom;
}

// Resets every member to its default by assigning a fresh template.
void ReportTemplate::clear()
{
    *this = ReportTemplate();
}

// Indices in template order; the list is empty when no band has the type.
QVector<int> ReportTemplate::bandsOf(BandType type) const
{
    QVector<int> list;
    for (int i = 0; i < bands.size(); ++i)
        if (bands[i].type == type)
            list << i;
    return list;
}

// Returns -1 when no band has the type.
int ReportTemplate::firstBandOf(BandType type) const
{
    for (int i = 0; i < bands.size(); ++i)
        if (bands[i].type == type)
            return i;
    return -1;
}

// Returns an empty string for a type missing from the band table.
QString ReportTemplate::bandTypeKey(BandType type)
{
    for (const BandKey &k : BandKeys)
        if (k.type == type)
            return QLatin1String(k.key);
    return QString();
}

// Matches the key exactly; *type is left unchanged when nothing matches.
bool ReportTemplate::bandTypeFromKey(const QString &key, BandType *type)
{
    for (const BandKey &k : BandKeys) {
        if (key == QLatin1String(k.key)) {
            *type = k.type;
            return true;
        }
    }
    return false;
}

QString ReportTemplate::bandTypeCaption(BandType type)
{
    for (const BandKey &k : BandKeys)
        if (k.type == type)
            return QString::fromUtf8(k.caption);
    return QString();
}

// Every kind other than Qr is written as code128.
QString ReportTemplate::barcodeKindKey(BarcodeKind kind)
{
    return kind == BarcodeKind::Qr ? QStringLiteral("qr") : QStringLiteral("code128");
}

// Every rule other than Grow and Shrink is written as clip.
QString ReportTemplate::textFitKey(TextFit fit)
{
    return fit == TextFit::Grow  ? QStringLiteral("grow")
        : fit == TextFit::Shrink ? QStringLiteral("shrink")
                                 : QStringLiteral("clip");
}

// Matches ignoring letter case; *fit is left unchanged when nothing matches.
bool ReportTemplate::textFitFromKey(const QString &key, TextFit *fit)
{
    for (TextFit f : {TextFit::Clip, TextFit::Shrink, TextFit::Grow}) {
        if (key.compare(textFitKey(f), Qt::CaseInsensitive) == 0) {
            *fit = f;
            return true;
        }
    }
    return false;
}

// Matches ignoring letter case; *kind is left unchanged when nothing matches.
bool ReportTemplate::barcodeKindFromKey(const QString &key, BarcodeKind *kind)
{
    for (BarcodeKind k : {BarcodeKind::Code128, BarcodeKind::Qr}) {
        if (key.compare(barcodeKindKey(k), Qt::CaseInsensitive) == 0) {
            *kind = k;
            return true;
        }
    }
    return false;
}

// Margins and the default font are always written. Width and height are written only for custom
// paper, since named paper takes them from the table. Bands keep their template order.
QByteArray ReportTemplate::toJson() const
{
    QJsonObject root;
    root[QLatin1String("format")] = FormatName;
    root[QLatin1String("version")] = FormatVersion;
    root[QLatin1String("name")] = name;

    QJsonObject pageJson;
    pageJson[QLatin1String("size")] = page.size;
    // Custom paper is written the way it prints, so readers that turn it by
    // the orientation get the same paper.
    const bool landscape
        = page.isCustom() && page.width != page.height ? page.width > page.height : page.landscape;
    // For example, custom paper 300 wide and 200 high is written as landscape even when the flag
    // is off; square paper keeps the flag.
    pageJson[QLatin1String("orientation")]
        = landscape ? QStringLiteral("landscape") : QStringLiteral("portrait");
    if (page.isCustom()) {
        pageJson[QLatin1String("width")] = mm(page.width);
        pageJson[QLatin1String("height")] = mm(page.height);
    }
    QJsonObject margins;
    margins[QLatin1String("left")] = mm(page.left);
    margins[QLatin1String("top")] = mm(page.top);
    margins[QLatin1String("right")] = mm(page.right);
    margins[QLatin1String("bottom")] = mm(page.bottom);
    pageJson[QLatin1String("margins")] = margins;
    root[QLatin1String("page")] = pageJson;

    QJsonObject font;
    font[QLatin1String("family")] = fontFamily;
    font[QLatin1String("size")] = fontSize;
    root[QLatin1String("font")] = font;

    QJsonArray bandList;
    for (const ReportBand &b : bands) {
        QJsonObject o;
        o[QLatin1String("type")] = bandTypeKey(b.type);
        o[QLatin1String("height")] = mm(b.height);
        if (!b.dataSet.isEmpty())
            o[QLatin1String("dataSet")] = b.dataSet;
        if (!b.keyField.isEmpty())
            o[QLatin1String("keyField")] = b.keyField;
        if (!b.masterField.isEmpty())
            o[QLatin1String("masterField")] = b.masterField;
        if (!b.condition.isEmpty())
            o[QLatin1String("condition")] = b.condition;
        if (b.newPage)
            o[QLatin1String("newPage")] = true;
        if (!b.repeat)
            o[QLatin1String("repeat")] = false;
        if (!b.onFirstPage)
            o[QLatin1String("onFirstPage")] = false;
        QJsonArray objects;
        for (const ReportObject &ob : b.objects)
            objects.append(objectJson(ob));
        o[QLatin1String("objects")] = objects;
        bandList.append(o);
    }
    root[QLatin1String("bands")] = bandList;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Builds into a local template and assigns *this only at the end. On any failure *this is
// untouched and *error holds the reason.
bool ReportTemplate::fromJson(const QByteArray &json, QString *error)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    // Text that is not JSON, or JSON whose top level is not an object, is refused.
    if (doc.isNull() || !doc.isObject()) {
        *error = QStringLiteral("不是本程序的报表模板.");
        return false;
    }
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("format")).toString() != FormatName) {
        *error = QStringLiteral("不是本程序的报表模板.");
        return false;
    }
    // A missing or non-numeric version reads as 0 and is refused; a newer version than this
    // program writes is refused too.
    const int version = root.value(QLatin1String("version")).toInt(0);
    if (version < 1) {
        *error = QStringLiteral("报表模板缺少版本号.");
        return false;
    }
    if (version > FormatVersion) {
        *error = QStringLiteral("报表模板的格式版本(%1)比本程序支持的(%2)新, 请升级本程序.")
                     .arg(version)
                     .arg(FormatVersion);
        return false;
    }

    ReportTemplate t;
    t.name = root.value(QLatin1String("name")).toString();
    const QJsonObject pageJson = root.value(QLatin1String("page")).toObject();
    // Without a "page" object, the paper is A4 with the stored size 210 × 297, and the margins
    // keep ReportPageSetup's defaults.
    t.page.size = pageJson.value(QLatin1String("size")).toString(QStringLiteral("A4"));
    t.page.landscape
        = pageJson.value(QLatin1String("orientation")).toString() == QLatin1String("landscape");
    t.page.width = pageJson.value(QLatin1String("width")).toDouble(210);
    t.page.height = pageJson.value(QLatin1String("height")).toDouble(297);
    const QJsonObject margins = pageJson.value(QLatin1String("margins")).toObject();
    t.page.left = margins.value(QLatin1String("left")).toDouble(t.page.left);
    t.page.top = margins.value(QLatin1String("top")).toDouble(t.page.top);
    t.page.right = margins.value(QLatin1String("right")).toDouble(t.page.right);
    t.page.bottom = margins.value(QLatin1String("bottom")).toDouble(t.page.bottom);
    // Custom paper used to be turned by the orientation like the named
    // sizes; such a file keeps printing on the paper it always had.
    if (t.page.isCustom()
        && (t.page.landscape ? t.page.width < t.page.height : t.page.width > t.page.height))
        std::swap(t.page.width, t.page.height);
    // Checked after the custom paper was turned, so the sizes judged are the ones that will print.
    const QString pageProblem = t.page.problem();
    if (!pageProblem.isEmpty()) {
        *error = QStringLiteral("报表模板的页面设置不正确: ") + pageProblem;
        return false;
    }

    const QJsonObject font = root.value(QLatin1String("font")).toObject();
    t.fontFamily = font.value(QLatin1String("family")).toString(DefaultFontFamily);
    // A missing, zero or negative size becomes 9.
    t.fontSize = font.value(QLatin1String("size")).toDouble(9);
    if (t.fontSize <= 0)
        t.fontSize = 9;

    // An unknown band type fails the whole load, not just that band.
    for (const QJsonValue &bv : root.value(QLatin1String("bands")).toArray()) {
        const QJsonObject o = bv.toObject();
        ReportBand b;
        if (!bandTypeFromKey(o.value(QLatin1String("type")).toString(), &b.type)) {
            *error = QStringLiteral("未知的报表区类型 \"%1\".")
                         .arg(o.value(QLatin1String("type")).toString());
            return false;
        }
        // Negative heights read as 0; a missing height keeps ReportBand's default.
        b.height = qMax(0.0, o.value(QLatin1String("height")).toDouble(b.height));
        b.dataSet = o.value(QLatin1String("dataSet")).toString();
        b.keyField = o.value(QLatin1String("keyField")).toString();
        b.masterField = o.value(QLatin1String("masterField")).toString();
        b.condition = o.value(QLatin1String("condition")).toString();
        b.newPage = o.value(QLatin1String("newPage")).toBool(false);
        b.repeat = o.value(QLatin1String("repeat")).toBool(true);
        b.onFirstPage = o.value(QLatin1String("onFirstPage")).toBool(true);
        for (const QJsonValue &ov : o.value(QLatin1String("objects")).toArray()) {
            ReportObject ob;
            // objectFrom has already set *error, so the load stops here with that message.
            if (!objectFrom(ov.toObject(), &ob, error))
                return false;
            b.objects.append(ob);
        }
        t.bands.append(b);
    }
    *this = t;
    return true;
}

// The setup is rounded to the hundredth kept in files and checked again, so a value that passes
// only before rounding is refused before anything is written.
bool ReportTemplate::canStore(QString *error) const
{
    // Judged as written, to the hundredth a file keeps.
    ReportPageSetup written = page;
    for (double *v : {&written.width, &written.height, &written.left, &written.top, &written.right,
             &written.bottom})
        *v = mm(*v);
    const QString pageProblem = written.problem();
    if (pageProblem.isEmpty())
        return true;
    *error = QStringLiteral("报表模板的页面设置不正确, 没有保存: ") + pageProblem;
    return false;
}

// An empty blob gives a default template with *ok true. Otherwise *ok is fromJson's result, and on
// failure the returned template stays default because fromJson leaves it untouched.
ReportTemplate ReportTemplate::fromBlob(const QByteArray &blob, QString *error, bool *ok)
{
    ReportTemplate t;
    *ok = blob.isEmpty() || t.fromJson(blob, error);
    return t;
}

// Carries the same format and version stamp as a whole template, so objectsFromJson can refuse
// foreign or newer data. The output is compact rather than indented.
QByteArray ReportTemplate::objectsToJson(const QVector<ReportObject> &objects)
{
    QJsonArray list;
    for (const ReportObject &o : objects)
        list.append(objectJson(o));
    QJsonObject root;
    root[QLatin1String("format")] = FormatName;
    root[QLatin1String("version")] = FormatVersion;
    root[QLatin1String("objects")] = list;
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Text that is not JSON parses to an empty object and fails the format check. *objects is replaced
// only when every object read.
bool ReportTemplate::objectsFromJson(
    const QByteArray &json, QVector<ReportObject> *objects, QString *error)
{
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    if (root.value(QLatin1String("format")).toString() != FormatName
        || root.value(QLatin1String("version")).toInt(0) < 1) {
        *error = QStringLiteral("剪贴板中不是报表对象.");
        return false;
    }
    if (root.value(QLatin1String("version")).toInt() > FormatVersion) {
        *error = QStringLiteral("剪贴板中的报表对象来自更新版本的程序, 请升级本程序.");
        return false;
    }
    QVector<ReportObject> read;
    for (const QJsonValue &v : root.value(QLatin1String("objects")).toArray()) {
        ReportObject o;
        if (!objectFrom(v.toObject(), &o, error))
            return false;
        read.append(o);
    }
    *objects = read;
    return true;
}

// canStore runs first, so an invalid page setup leaves the file alone. QSaveFile writes to a
// temporary file and replaces the target only on commit, so a failed write keeps the old file.
bool ReportTemplate::saveToFile(const QString &path, QString *error) const
{
    if (!canStore(error))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toJson()) < 0 || !file.commit()) {
        *error = QStringLiteral("无法写入文件 %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// The whole file is read at once; fromJson keeps the current template when the contents fail.
bool ReportTemplate::loadFromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取文件 %1: %2").arg(path, file.errorString());
        return false;
    }
    return fromJson(file.readAll(), error);
}

// Bands are compared in order, objects included, together with the page setup and the default
// font.
bool ReportTemplate::operator==(const ReportTemplate &o) const
{
    return name == o.name && page == o.page && fontFamily == o.fontFamily && fontSize == o.fontSize
        && bands == o.bands;
}
