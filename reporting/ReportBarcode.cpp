/*
 * Turns a text into barcode modules and paints them. For Code 128, EncodeCode128 picks a start set
 * from the leading characters and walks the text, switching between sets A, B and C as the
 * characters require. It then adds the weighted check value and the stop symbol, and expands every
 * symbol value through the pattern table into bar and space widths. EncodeQr passes the UTF-8 text
 * to libqrencode and copies out one dark-or-light flag per module. Paint calls one of the two
 * encoders, scales its modules into the rectangle around fixed quiet zones, and fills them as a
 * single path; it prints the plain text when encoding fails.
 */
#include "ReportBarcode.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <qrencode.h>

namespace ReportBarcode {

namespace {

// Bar and space widths of the Code 128 symbols by value; 103-105 are the
// start symbols of sets A, B and C, 106 the stop pattern with its final bar.
const char *const Code128Patterns[]
    = {"212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
        "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
        "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
        "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
        "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
        "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
        "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
        "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
        "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
        "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
        "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
        "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

enum class CodeSet { A, B, C };

constexpr int SwitchToC = 99;
constexpr int SwitchToB = 100;
constexpr int SwitchToA = 101;
constexpr int StartA = 103;
constexpr int StartB = 104;
constexpr int StartC = 105;
constexpr int Stop = 106;

constexpr int Code128QuietZone = 10;
constexpr int QrQuietZone = 4;

// Counts the ASCII digits in an unbroken run starting at i; gives 0 when i is at the end or on a
// non-digit.
int digitsAt(const QString &text, int i)
{
    int n = 0;
    while (
        i + n < text.size() && text[i + n] >= QLatin1Char('0') && text[i + n] <= QLatin1Char('9'))
        ++n;
    return n;
}

// Set A holds the control characters, set B the lower case: the first
// character from i on that only one of them holds decides.
CodeSet letterSetFor(const QString &text, int i)
{
    for (; i < text.size(); ++i) {
        const ushort c = text[i].unicode();
        if (c < 32)
            return CodeSet::A;
        if (c >= 96)
            return CodeSet::B;
    }
    // Reached only when every remaining character fits both sets. For example, "AB12" picks B.
    return CodeSet::B;
}

// Set A maps control characters 0-31 to values 64-95 and characters 32-95 to 0-63; set B maps
// 32-127 to 0-95. For example, 'A' (65) gives 33 in either set, and a tab (9) gives 73 in set A.
int letterValue(CodeSet set, ushort c)
{
    if (set == CodeSet::A)
        return c < 32 ? c + 64 : c - 32;
    return c - 32;
}

// Characters 32-95 fit both sets, so only control characters or characters from 96 up ever force a
// switch.
bool fits(CodeSet set, ushort c)
{
    return set == CodeSet::A ? c < 96 : c >= 32;
}

} // namespace

bool EncodeCode128(const QString &text, QVector<int> *widths)
{
    widths->clear();
    if (text.isEmpty())
        return false;
    // Any character above 127 rejects the whole text, leaving widths empty.
    for (QChar c : text)
        if (c.unicode() > 127)
            return false;

    QVector<int> values;
    const int n = static_cast<int>(text.size());
    const int leadingDigits = digitsAt(text, 0);
    CodeSet set;
    // Starts in set C for four or more leading digits, or for an all-digit text of even length.
    // "12" starts in C, while "123" starts in A or B.
    if (leadingDigits >= 4 || (leadingDigits == n && n % 2 == 0)) {
        set = CodeSet::C;
        values << StartC;
    } else {
        set = letterSetFor(text, 0);
        values << (set == CodeSet::A ? StartA : StartB);
    }

    int i = 0;
    while (i < n) {
        if (set == CodeSet::C) {
            // In set C, digits go two per value, so "07" gives value 7. A lone digit or a
            // non-digit switches back to the set that letterSetFor picks, and the loop then
            // handles the same character again.
            if (digitsAt(text, i) >= 2) {
                values << text.mid(i, 2).toInt();
                i += 2;
                continue;
            }
            set = letterSetFor(text, i);
            values << (set == CodeSet::A ? SwitchToA : SwitchToB);
            continue;
        }
        // Set C pays for its switch symbol from four digits at the end and
        // six in the middle; an odd run leaves its first digit behind.
        const int digits = digitsAt(text, i);
        if (digits >= 6 || (digits >= 4 && i + digits == n)) {
            if (digits % 2 == 1)
                values << letterValue(set, text[i++].unicode());
            set = CodeSet::C;
            values << SwitchToC;
            continue;
        }
        const ushort c = text[i].unicode();
        // The set switch is permanent rather than for one character: set A and set B trade places
        // and stay that way until the next mismatch or digit run.
        if (!fits(set, c)) {
            set = set == CodeSet::A ? CodeSet::B : CodeSet::A;
            values << (set == CodeSet::A ? SwitchToA : SwitchToB);
        }
        values << letterValue(set, c);
        ++i;
    }

    // The start value counts once and every later value is weighted by its position. For "12345":
    // values 105, 12, 34, 100 (switch to B), 21 ('5'); sum 105+12+68+300+84 = 569, and 569 % 103 =
    // 54.
    int sum = values.first();
    for (int k = 1; k < values.size(); ++k)
        sum += values[k] * k;
    values << sum % 103 << Stop;

    // Each value appends its pattern's digits in turn, so the widths keep alternating bar, space,
    // bar from the start symbol through the stop, which Paint relies on when it fills only even
    // indexes.
    for (int value : values)
        for (const char *w = Code128Patterns[value]; *w; ++w)
            widths->append(*w - '0');
    return true;
}

bool EncodeQr(const QString &text, int *size, QVector<bool> *modules)
{
    modules->clear();
    *size = 0;
    if (text.isEmpty())
        return false;
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets libqrencode choose the smallest symbol that holds the data. The text is
    // encoded as 8-bit bytes, case-sensitive.
    QRcode *code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code)
        return false;
    *size = code->width;
    modules->resize(code->width * code->width);
    for (int k = 0; k < modules->size(); ++k)
        (*modules)[k] = code->data[k] & 1;
    QRcode_free(code);
    return true;
}

void Paint(QPainter &painter, const QRectF &rect, BarcodeKind kind, const QString &text,
    bool showText, const QFont &font, const QColor &color)
{
    // Nothing at all is drawn for an empty text or a rectangle without area, not even the fallback
    // text.
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.save();
    painter.setFont(font);
    const double textHeight = showText ? QFontMetricsF(font).height() : 0;
    QRectF symbol = rect;
    // The text line is taken from the bottom of the rectangle. qMax keeps the symbol's bottom from
    // rising above its top when the font is taller than the rectangle; the symbol then has zero
    // height.
    symbol.setBottom(qMax(rect.top(), rect.bottom() - textHeight));

    // One path of touching rectangles, filled once: viewers draw no seams
    // between neighbouring modules, and a PDF keeps them as vectors.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    bool encoded = false;
    if (kind == BarcodeKind::Code128) {
        QVector<int> widths;
        encoded = EncodeCode128(text, &widths);
        if (encoded) {
            // The module width divides the symbol width by every module, quiet zones included. For
            // example, widths summing 90 give 110 modules, and a 220-pixel symbol gets 2-pixel
            // modules.
            int total = 2 * Code128QuietZone;
            for (int w : widths)
                total += w;
            const double module = symbol.width() / total;
            double x = symbol.left() + Code128QuietZone * module;
            for (int k = 0; k < widths.size(); ++k) {
                if (k % 2 == 0)
                    path.addRect(QRectF(x, symbol.top(), widths[k] * module, symbol.height()));
                x += widths[k] * module;
            }
        }
    } else {
        int size = 0;
        QVector<bool> modules;
        encoded = EncodeQr(text, &size, &modules);
        if (encoded) {
            // The QR square uses the smaller side and is centred. For example, 21 modules in a
            // 58-pixel side give 2-pixel modules with 8 pixels of quiet zone on each edge.
            const double side = qMin(symbol.width(), symbol.height());
            const double module = side / (size + 2 * QrQuietZone);
            const double left = symbol.center().x() - side / 2 + QrQuietZone * module;
            const double top = symbol.center().y() - side / 2 + QrQuietZone * module;
            for (int row = 0; row < size; ++row) {
                int column = 0;
                // Each run of dark modules in a row becomes one rectangle, which keeps the path
                // smaller than one rectangle per module.
                while (column < size) {
                    if (!modules[row * size + column]) {
                        ++column;
                        continue;
                    }
                    const int start = column;
                    while (column < size && modules[row * size + column])
                        ++column;
                    path.addRect(QRectF(left + start * module, top + row * module,
                        (column - start) * module, module));
                }
            }
        }
    }

    painter.setPen(color);
    // The fallback text word-wraps over the whole rectangle, including the strip kept for the
    // caption.
    if (!encoded) {
        painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, text);
    } else {
        painter.fillPath(path, color);
        if (showText)
            painter.drawText(QRectF(rect.left(), symbol.bottom(), rect.width(), textHeight),
                Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    painter.restore();
}

} // namespace ReportBarcode
