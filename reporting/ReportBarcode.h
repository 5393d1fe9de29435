#pragma once

#include "ReportTemplate.h"

#include <QString>
#include <QVector>

class QColor;
class QFont;
class QPainter;
class QRectF;

// Barcode symbols for report objects: Code 128 (encoded here) and QR codes
// (libqrencode), drawn as filled paths so that PDF and printer output keep
// sharp edges at any resolution.
namespace ReportBarcode {

// The modules of a Code 128 symbol for text (printable ASCII and control
// characters), as alternating bar and space widths starting with a bar,
// including the check symbol and the stop pattern but not the quiet zones.
// Runs of digits are packed two to a symbol. False for an empty text or one
// with characters beyond ASCII.
bool EncodeCode128(const QString &text, QVector<int> *widths);

// A QR code of text (UTF-8, error correction level M): size x size modules,
// row by row, true for dark. False for an empty text or one too long for
// the largest symbol.
bool EncodeQr(const QString &text, int *size, QVector<bool> *modules);

// Draws the symbol for text into rect with its quiet zones, the bars in
// color, and with showText the text under it in font. A text the kind cannot
// encode is printed as text alone, so the page shows what went wrong.
void Paint(QPainter &painter, const QRectF &rect, BarcodeKind kind, const QString &text,
    bool showText, const QFont &font, const QColor &color);

} // namespace ReportBarcode
