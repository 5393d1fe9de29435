/*
 * Lays a report template and its data out into printed pages and paints them. The constructor
 * compiles each object's expression and fixed picture into m_compiled. buildFlow then puts every
 * band instance in print order into m_flow with its measured height. paginate cuts that flow into
 * m_pages, adding page headers, footers and repeated headers, so it must run after buildFlow.
 * Template lengths are millimetres, while fonts and painting use renderer units, U per millimetre;
 * instances point at row lists kept in m_scopes, and font measures and detail key indexes are
 * cached across calls.
 */
#include "ReportRenderer.h"

#include "DataSet.h"
#include "Locations.h"
#include "ReportBarcode.h"
#include "ReportData.h"
#include "ReportText.h"
#include "qmImageBox.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>

namespace {

// Renderer units per millimetre; template lengths are in millimetres and are multiplied by U
// before they reach fonts, text layout or the painter.
constexpr double U = ReportRenderer::UnitsPerMm;

// Makes a bare condition into a bracketed expression: "Orders.Region" becomes "[Orders.Region]",
// while text that already holds a '[' is taken as written. Group conditions and image fields go
// through it, so both can be written either way.
QString conditionText(const QString &condition)
{
    const QString c = condition.trimmed();
    return c.contains(QLatin1Char('[')) ? c : QLatin1Char('[') + c + QLatin1Char(']');
}

// Pixels of the renderer's units for a size in points.
int pixelsFor(double points)
{
    // A point is 25.4/72 mm, so 72 points give 25.4*U pixels; sizes round to at least one pixel so
    // a tiny or zero size still makes a usable font.
    return qMax(1, qRound(points * 25.4 / 72 * U));
}

// Text lays out over several lines when wrapping is on or when it grows to fit, since growing only
// helps if the text can break into more lines.
bool wraps(const ReportObject &object)
{
    return object.wrap || object.fit == TextFit::Grow;
}

// Lengths in millimetres count as equal within a hundredth, so an object drawn flush with the
// band's bottom edge still counts as touching it after floating-point arithmetic.
bool sameLength(double a, double b)
{
    return qAbs(a - b) < 0.01;
}

} // namespace

// Compiles every object once, then builds the flow and paginates; the order matters, since
// paginate reads m_flow and both rely on m_compiled. An invalid now falls back to the current
// time, so date expressions print the same moment on every page.
ReportRenderer::ReportRenderer(
    const ReportTemplate &report, const ReportData &data, const QDateTime &now)
    : m_report(report)
    , m_data(data)
    , m_now(now.isValid() ? now : QDateTime::currentDateTime())
{
    // m_compiled has one entry per band and, within it, one expression and one fixed picture per
    // object at the same index, so objectText and objectImage can index both by the object's
    // position.
    for (const ReportBand &band : m_report.bands) {
        Compiled c;
        for (const ReportObject &object : band.objects) {
            if (object.type == ObjectType::Text || object.type == ObjectType::Barcode)
                c.texts.append(ReportExpression(object.text, m_data));
            else if (object.type == ObjectType::Image && !object.field.isEmpty())
                c.texts.append(ReportExpression(conditionText(object.field), m_data));
            else
                c.texts.append(ReportExpression());
            // Only image objects use the fixed picture; embedded bytes win over a file, and
            // anything else keeps a null image that paints nothing.
            QImage fixed;
            if (object.type == ObjectType::Image) {
                if (!object.data.isEmpty())
                    fixed = QmPicture::Decode(object.data);
                else if (!object.file.isEmpty())
                    fixed = QImage(Locations::SharedFile(object.file));
            }
            c.fixedImages.append(fixed);
        }
        m_compiled.append(c);
    }
    // Only the first master band counts; its data set drives every master row, and m_masterSet
    // stays as it was when the band is absent.
    const int master = m_report.firstBandOf(BandType::Master);
    if (master >= 0)
        m_masterSet = m_data.indexOf(m_report.bands[master].dataSet);
    buildFlow();
    paginate();
}

ReportRenderer::~ReportRenderer() = default;

QSizeF ReportRenderer::pageSize() const
{
    return QSizeF(m_report.page.paperWidth(), m_report.page.paperHeight());
}

// Band instances hold the returned pointer, not a copy of the rows, so one row list serves all the
// instances of a group or detail run.
const QVector<int> *ReportRenderer::keepScope(QVector<int> rows)
{
    m_scopes.push_back(std::move(rows));
    return &m_scopes.back();
}

// Pages are counted from 1 for expressions, so page index 0 prints as page 1 of pageCount().
ReportEvalContext ReportRenderer::contextFor(
    const ReportBandInstance &instance, int pageIndex) const
{
    ReportEvalContext c;
    c.masterSet = m_masterSet;
    c.masterRow = instance.masterRow;
    c.masterScope = instance.masterScope;
    c.detailSet = instance.detailSet;
    c.detailRow = instance.detailRow;
    c.detailScope = instance.detailScope;
    c.line = instance.line;
    c.page = pageIndex + 1;
    c.totalPages = pageCount();
    c.now = m_now;
    return c;
}

// The band's design height, raised so each growing text object fits its evaluated text. Example:
// band 10 mm, object at y 2 with height 5 whose text needs 12 mm gives 2 + 12 = 14 mm. Text is
// evaluated with page index 0, since measuring happens while the flow and pages are still being
// built.
double ReportRenderer::measure(const ReportBandInstance &instance) const
{
    const ReportBand &band = m_report.bands[instance.band];
    double height = band.height;
    for (int i = 0; i < band.objects.size(); ++i) {
        const ReportObject &object = band.objects[i];
        if (object.type != ObjectType::Text || object.fit != TextFit::Grow)
            continue;
        const double needed = textHeight(object, objectText(instance, i, 0));
        height = qMax(height, object.y + qMax(object.h, needed));
    }
    return height;
}

// Lays every band into m_flow in print order: report title, column header, then for each master
// row the group footers it closes, the group headers it opens, the row itself and its details, and
// finally the summary. Each instance is measured as it is pushed, so pagination only adds up
// heights.
void ReportRenderer::buildFlow()
{
    const int masterRows = m_masterSet >= 0 ? m_data.dataSetAt(m_masterSet)->RecordCount() : 0;
    // Bands outside the master loop print with row 0, or -1 when there are no rows, so their
    // expressions see no current record.
    const int firstRow = masterRows > 0 ? 0 : -1;
    auto push = [&](ReportBandInstance instance) {
        instance.height = measure(instance);
        m_flow.append(instance);
        return static_cast<int>(m_flow.size()) - 1;
    };
    auto make = [&](int band, int masterRow, const QVector<int> *scope) {
        ReportBandInstance instance;
        instance.band = band;
        instance.masterRow = masterRow;
        instance.masterScope = scope;
        return instance;
    };

    // The scope of every master row, shared by title, column header, ungrouped rows and summary.
    QVector<int> every(masterRows);
    for (int r = 0; r < masterRows; ++r)
        every[r] = r;
    const QVector<int> *all = keepScope(every);

    const int title = m_report.firstBandOf(BandType::ReportTitle);
    if (title >= 0)
        push(make(title, firstRow, all));

    const int master = m_report.firstBandOf(BandType::Master);
    if (master >= 0) {
        int columnHeader = -1;
        const int columnBand = m_report.firstBandOf(BandType::ColumnHeader);
        if (columnBand >= 0) {
            ReportBandInstance header = make(columnBand, firstRow, all);
            // The column header keeps with the first row so it never ends a page alone; with no
            // rows there is nothing to keep it with.
            header.keepWithNext = masterRows > 0;
            const int at = push(header);
            // Only a repeating column header is remembered, by its flow index; startPage copies it
            // to the top of later pages.
            if (m_report.bands[columnBand].repeat)
                columnHeader = at;
        }

        // One group level per group header band, in bandsOf order: the key expression, the key's
        // current value and the rows of the group now open.
        struct Level
        {
            int header;
            int footer = -1;
            ReportExpression key;
            QString current;
            const QVector<int> *scope = nullptr;
        };
        QVector<Level> levels;
        for (int band : m_report.bandsOf(BandType::GroupHeader)) {
            Level level{band, -1,
                ReportExpression(conditionText(m_report.bands[band].condition), m_data), {},
                nullptr};
            // A footer belongs to the header with the same trimmed condition, ignoring case; when
            // several match the last one wins, and a header without one closes with no footer.
            for (int footer : m_report.bandsOf(BandType::GroupFooter))
                if (m_report.bands[footer].condition.trimmed().compare(
                        m_report.bands[band].condition.trimmed(), Qt::CaseInsensitive)
                    == 0)
                    level.footer = footer;
            levels.append(level);
        }
        // Group keys depend on the master row alone, so only the data set, row and time are set.
        auto keyAt = [&](int level, int row) {
            ReportEvalContext c;
            c.masterSet = m_masterSet;
            c.masterRow = row;
            c.now = m_now;
            return levels[level].key.evaluate(c);
        };
        // Closes levels from the innermost down to downTo, each footer printed with the group's
        // last row and scope so totals cover that group.
        auto closeGroups = [&](int downTo, int lastRow) {
            for (int l = static_cast<int>(levels.size()) - 1; l >= downTo; --l) {
                if (levels[l].footer < 0)
                    continue;
                ReportBandInstance footer = make(levels[l].footer, lastRow, levels[l].scope);
                footer.columnHeader = columnHeader;
                push(footer);
            }
        };

        const bool masterBreaks = m_report.bands[master].newPage;
        for (int r = 0; r < masterRows; ++r) {
            QStringList keys;
            for (int l = 0; l < levels.size(); ++l)
                keys << keyAt(l, r);
            // changed is the first level whose key differs from the open group, or the level count
            // when none does; on the first row every level opens. Example: keys A, A, B at one
            // level give changed 0, 1, 0.
            int changed = static_cast<int>(levels.size());
            for (int l = 0; l < levels.size(); ++l) {
                if (r == 0 || keys[l] != levels[l].current) {
                    changed = l;
                    break;
                }
            }
            // A change at level l closes l and every inner level before any header opens; with
            // keys A, A, B the footer prints on the third row with row 1 as its last row.
            if (r > 0 && changed < levels.size())
                closeGroups(changed, r - 1);

            // A master band with a new page starts each row after the first on a new page; the
            // break is handed to the first header opened, or to the row itself when none opens.
            bool pendingBreak = masterBreaks && r > 0;
            // Each opened group's rows run from r while every key up to this level keeps its
            // value; keys A, A, B give the first group rows 0 and 1.
            for (int l = changed; l < levels.size(); ++l) {
                int end = r + 1;
                while (end < masterRows) {
                    bool same = true;
                    for (int k = 0; k <= l && same; ++k)
                        same = keyAt(k, end) == keys[k];
                    if (!same)
                        break;
                    ++end;
                }
                QVector<int> rows;
                for (int k = r; k < end; ++k)
                    rows << k;
                levels[l].scope = keepScope(rows);
                levels[l].current = keys[l];
                ReportBandInstance header = make(levels[l].header, r, levels[l].scope);
                // Group headers keep with what follows so a header never ends a page.
                header.keepWithNext = true;
                header.columnHeader = columnHeader;
                header.newPageBefore
                    = pendingBreak || (m_report.bands[levels[l].header].newPage && r > 0);
                pendingBreak = false;
                push(header);
            }

            // A row's scope is its innermost group, so aggregates in the master band cover that
            // group; with no groups it is all rows.
            ReportBandInstance row = make(master, r, levels.isEmpty() ? all : levels.last().scope);
            row.line = r + 1;
            row.columnHeader = columnHeader;
            row.newPageBefore = pendingBreak;
            push(row);
            addDetails(r, columnHeader);
        }
        if (masterRows > 0)
            closeGroups(0, masterRows - 1);
    }

    // The summary is pushed even without a master band; it uses the last master row, -1 when there
    // are none.
    const int summary = m_report.firstBandOf(BandType::Summary);
    if (summary >= 0)
        push(make(summary, masterRows - 1, all));
}

// Appends, after one master row, every detail band's rows for it, framed by that data set's detail
// header and footer. Heights are measured here one by one, since these instances do not go through
// buildFlow's push.
void ReportRenderer::addDetails(int masterRow, int columnHeader)
{
    const TDataSet *masterSet = m_masterSet >= 0 ? m_data.dataSetAt(m_masterSet) : nullptr;
    for (int band : m_report.bandsOf(BandType::Detail)) {
        const ReportBand &detail = m_report.bands[band];
        // A detail band whose data set is unknown prints nothing.
        const int set = m_data.indexOf(detail.dataSet);
        if (set < 0)
            continue;
        const TDataSet *rowsSet = m_data.dataSetAt(set);
        QVector<int> rows;
        const TField *key
            = detail.keyField.isEmpty() ? nullptr : rowsSet->FindField(detail.keyField);
        const TField *masterKey = masterSet && !detail.masterField.isEmpty()
            ? masterSet->FindField(detail.masterField)
            : nullptr;
        // With both key fields found, the detail rows whose key text equals the master row's value
        // are used; the index by key is built once per band on first use and kept in m_detailKeys
        // for later master rows. Values are compared as text.
        if (key && masterKey) {
            auto index = m_detailKeys.find(band);
            if (index == m_detailKeys.end()) {
                QHash<QString, QVector<int>> byKey;
                for (int r = 0; r < rowsSet->RecordCount(); ++r)
                    byKey[rowsSet->ValueAt(r, key->Index()).toString()].append(r);
                index = m_detailKeys.insert(band, byKey);
            }
            rows = index->value(masterSet->ValueAt(masterRow, masterKey->Index()).toString());
        } else if (detail.keyField.isEmpty()) {
            for (int r = 0; r < rowsSet->RecordCount(); ++r)
                rows << r;
        }
        const QVector<int> *scope = keepScope(rows);

        auto make = [&](int b, int detailRow, int line) {
            ReportBandInstance instance;
            instance.band = b;
            instance.masterRow = masterRow;
            instance.detailSet = set;
            instance.detailRow = detailRow;
            instance.detailScope = scope;
            instance.line = line;
            instance.columnHeader = columnHeader;
            instance.height = 0;
            return instance;
        };
        // The first band of the given type whose data set names the same set, ignoring case, or
        // -1.
        auto companion = [&](BandType type) {
            for (int b : m_report.bandsOf(type))
                if (m_report.bands[b].dataSet.compare(detail.dataSet, Qt::CaseInsensitive) == 0)
                    return b;
            return -1;
        };

        int detailHeader = -1;
        const int headerBand = companion(BandType::DetailHeader);
        if (headerBand >= 0) {
            // The header sees the first detail row (-1 when there is none) and keeps with the next
            // item only when rows exist.
            ReportBandInstance header = make(headerBand, rows.isEmpty() ? -1 : rows.first(), 0);
            header.keepWithNext = !rows.isEmpty();
            header.height = measure(header);
            m_flow.append(header);
            // A repeating detail header is recorded by flow index so each row and the footer can
            // bring it back at the top of a new page.
            if (m_report.bands[headerBand].repeat)
                detailHeader = static_cast<int>(m_flow.size()) - 1;
        }
        for (int i = 0; i < rows.size(); ++i) {
            ReportBandInstance row = make(band, rows[i], i + 1);
            row.detailHeader = detailHeader;
            row.height = measure(row);
            m_flow.append(row);
        }
        const int footerBand = companion(BandType::DetailFooter);
        if (footerBand >= 0) {
            ReportBandInstance footer = make(footerBand, rows.isEmpty() ? -1 : rows.last(), 0);
            footer.detailHeader = detailHeader;
            footer.height = measure(footer);
            m_flow.append(footer);
        }
    }
}

// Each page starts at the top margin with the page header and any repeated headers, fills until
// the next item (with its keep-with-next partner) would pass the bottom, and ends with the page
// footer at a fixed position above the bottom margin.
void ReportRenderer::paginate()
{
    const ReportPageSetup &setup = m_report.page;
    const int pageHeader = m_report.firstBandOf(BandType::PageHeader);
    const int pageFooter = m_report.firstBandOf(BandType::PageFooter);
    QVector<ReportBandInstance> current;
    double y = 0, contentStart = 0, bottom = 0;
    int lastMasterRow = -1;

    auto pageBand = [&](int band, int masterRow) {
        ReportBandInstance instance;
        instance.band = band;
        instance.masterRow = masterRow;
        instance.height = measure(instance);
        return instance;
    };
    // A page band prints on every page after the first, and on the first only when onFirstPage is
    // set; m_pages is empty while the first page is being filled.
    auto prints = [&](int band) {
        return band >= 0 && (!m_pages.isEmpty() || m_report.bands[band].onFirstPage);
    };
    // next is the flow index that will open the page, -1 for an empty flow; the page header
    // evaluates with that item's master row, else the last one placed.
    auto startPage = [&](int next) {
        current.clear();
        y = setup.top;
        const int masterRow = next >= 0 ? m_flow[next].masterRow : lastMasterRow;
        if (prints(pageHeader)) {
            ReportBandInstance header = pageBand(pageHeader, masterRow);
            header.y = y;
            y += header.height;
            current.append(header);
        }
        // Repeated headers appear only from the second page on, and not when the item opening the
        // page is that header itself. The copy takes the item's master row but keeps the height
        // measured for its own.
        if (next >= 0 && !m_pages.isEmpty()) {
            const ReportBandInstance &item = m_flow[next];
            for (int repeated : {item.columnHeader, item.detailHeader}) {
                if (repeated < 0 || repeated == next)
                    continue;
                ReportBandInstance copy = m_flow[repeated];
                copy.masterRow = item.masterRow;
                copy.y = y;
                y += copy.height;
                current.append(copy);
            }
        }
        contentStart = y;
        // The footer's design height is reserved, not a measured one; finishPage places the footer
        // at that same line.
        bottom = setup.paperHeight() - setup.bottom;
        if (prints(pageFooter))
            bottom -= m_report.bands[pageFooter].height;
    };
    auto finishPage = [&] {
        if (prints(pageFooter)) {
            ReportBandInstance footer = pageBand(pageFooter, lastMasterRow);
            // The footer sits at a fixed distance above the bottom margin wherever the content
            // ended.
            footer.y = setup.paperHeight() - setup.bottom - m_report.bands[pageFooter].height;
            current.append(footer);
        }
        m_pages.append(current);
    };

    startPage(m_flow.isEmpty() ? -1 : 0);
    for (int i = 0; i < m_flow.size(); ++i) {
        ReportBandInstance item = m_flow[i];
        double needed = item.height;
        // A keep-with-next item needs room for itself and the next item too, so a header moves to
        // the next page together with its first row.
        if (item.keepWithNext && i + 1 < m_flow.size())
            needed += m_flow[i + 1].height;
        // A page breaks only once it has content below its headers, so an item taller than the
        // page is placed anyway instead of opening empty pages forever; 0.001 absorbs rounding.
        const bool hasContent = y > contentStart + 0.001;
        if (hasContent && (item.newPageBefore || y + needed > bottom + 0.001)) {
            finishPage();
            startPage(i);
        }
        item.y = y;
        y += item.height;
        if (item.masterRow >= 0)
            lastMasterRow = item.masterRow;
        current.append(item);
    }
    // The last page is always finished, so an empty flow still gives one page with its page header
    // and footer.
    finishPage();
}

// pageIndex feeds page numbers, so text meant for printing must pass the page it lands on.
QString ReportRenderer::objectText(
    const ReportBandInstance &instance, int object, int pageIndex) const
{
    return m_compiled[instance.band].texts[object].evaluate(contextFor(instance, pageIndex));
}

// A barcode's picture is drawn at BarcodeImageDpi from its evaluated text, and an empty value
// gives a null image. An image without a field returns its fixed picture; with a field the value's
// bytes are decoded, and an invalid value gives a null image.
QImage ReportRenderer::objectImage(const ReportBandInstance &instance, int object) const
{
    const ReportObject &o = m_report.bands[instance.band].objects[object];
    if (o.type == ObjectType::Barcode) {
        const QString value = objectText(instance, object, 0);
        return value.isEmpty() ? QImage() : barcodeImage(m_report, o, value, BarcodeImageDpi);
    }
    if (o.type != ObjectType::Image)
        return QImage();
    if (o.field.isEmpty())
        return m_compiled[instance.band].fixedImages[object];
    const QVariant value
        = m_compiled[instance.band].texts[object].fieldValue(contextFor(instance, 0));
    return value.isValid() ? QmPicture::Decode(value.toByteArray()) : QImage();
}

// Returns the caption of the first field reference that resolves to a data set and a field, split
// at the first dot into set and field name; when none resolves, the object's raw text is returned.
QString ReportRenderer::fieldCaption(int band, int object) const
{
    for (const QString &reference : m_compiled[band].texts[object].fieldReferences()) {
        const int dot = static_cast<int>(reference.indexOf(QLatin1Char('.')));
        const TDataSet *set = m_data.dataSet(reference.left(dot).trimmed());
        if (const TField *field = set ? set->FindField(reference.mid(dot + 1).trimmed()) : nullptr)
            return field->DisplayLabel();
    }
    return m_report.bands[band].objects[object].text;
}

// Searches, ignoring case, texts and shown barcode texts on every page, each evaluated with that
// page's number; hits are millimetre rectangles moved by the left margin and the band's y. An
// empty needle finds nothing.
QVector<ReportTextHit> ReportRenderer::findText(const QString &needle) const
{
    QVector<ReportTextHit> hits;
    if (needle.isEmpty())
        return hits;
    for (int p = 0; p < pageCount(); ++p) {
        for (const ReportBandInstance &instance : m_pages[p]) {
            const ReportBand &band = m_report.bands[instance.band];
            for (int i = 0; i < band.objects.size(); ++i) {
                const ReportObject &o = band.objects[i];
                if (o.type != ObjectType::Text && !(o.type == ObjectType::Barcode && o.showText))
                    continue;
                if (objectText(instance, i, p).contains(needle, Qt::CaseInsensitive))
                    hits.append(
                        {p, objectRect(instance, i).translated(m_report.page.left, instance.y)});
            }
        }
    }
    return hits;
}

// Tells whether an object's text fits its box at the font it prints with, after any shrinking;
// non-text objects always count as whole. The room subtracts the padding on both sides, in
// renderer units.
bool ReportRenderer::printsWhole(
    const ReportBandInstance &instance, int object, int pageIndex) const
{
    const ReportObject &o = m_report.bands[instance.band].objects[object];
    if (o.type != ObjectType::Text)
        return true;
    const QString text = objectText(instance, object, pageIndex);
    const QRectF box = objectRect(instance, object);
    const QSizeF room((box.width() - 2 * PaddingX) * U, (box.height() - 2 * PaddingY) * U);
    return ReportTextBlock(
        text, printFont(m_report, o, text, room), room.width(), wraps(o), o.align)
        .fits(room);
}

// The box relative to its band, in millimetres. When the instance grew past the band's height, an
// object flush with the band's bottom stretches by the growth, and a growing text takes its own
// text height. Example: band 10, instance 14, object at y 6 with height 4 ends at 10 and becomes 8
// high.
QRectF ReportRenderer::objectRect(const ReportBandInstance &instance, int object) const
{
    const ReportBand &band = m_report.bands[instance.band];
    const ReportObject &o = band.objects[object];
    QRectF r(o.x, o.y, o.w, o.h);
    const double grown = instance.height - band.height;
    if (grown > 0.001) {
        if (sameLength(o.y + o.h, band.height))
            r.setHeight(o.h + grown);
        else if (o.type == ObjectType::Text && o.fit == TextFit::Grow)
            r.setHeight(qMax(o.h, textHeight(o, objectText(instance, object, 0))));
    }
    return r;
}

// The painter is scaled so one renderer unit is dotsPerMm / U device dots, and each rectangle is
// moved from millimetres into units before paintObject; save and restore leave the caller's
// painter state as it was.
void ReportRenderer::paintPage(QPainter &painter, int index, double dotsPerMm) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(dotsPerMm / U, dotsPerMm / U);
    const double left = m_report.page.left;
    for (const ReportBandInstance &instance : m_pages.at(index)) {
        const ReportBand &band = m_report.bands[instance.band];
        for (int i = 0; i < band.objects.size(); ++i) {
            const ReportObject &o = band.objects[i];
            const QRectF r = objectRect(instance, i).translated(left, instance.y);
            const QRectF units(r.x() * U, r.y() * U, r.width() * U, r.height() * U);
            const bool hasText = o.type == ObjectType::Text || o.type == ObjectType::Barcode;
            const QString text = hasText ? objectText(instance, i, index) : QString();
            const QImage image = o.type == ObjectType::Image ? objectImage(instance, i) : QImage();
            paintObject(painter, m_report, o, units, text, image);
        }
    }
    painter.restore();
}

// Renders at the given dpi into an image the object's size, at least one pixel each way, backed by
// its fill or white. The copy drops fill and frame so paintObject neither repaints the background
// nor draws the frame into the picture.
QImage ReportRenderer::barcodeImage(
    const ReportTemplate &report, const ReportObject &object, const QString &text, double dpi)
{
    const double dotsPerMm = dpi / 25.4;
    QImage image(qMax(1, qRound(object.w * dotsPerMm)), qMax(1, qRound(object.h * dotsPerMm)),
        QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(object.fill.isValid() ? object.fill : QColor(Qt::white));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(dotsPerMm / U, dotsPerMm / U);
    ReportObject plain = object;
    plain.fill = QColor();
    plain.frame.clear();
    paintObject(painter, report, plain, QRectF(0, 0, object.w * U, object.h * U), text, QImage());
    return image;
}

// A white page at dpi, with the resolution stored so the image keeps its physical size.
QImage ReportRenderer::pageImage(int index, double dpi) const
{
    const double dotsPerMm = dpi / 25.4;
    const QSizeF mm = pageSize();
    QImage image(
        qRound(mm.width() * dotsPerMm), qRound(mm.height() * dotsPerMm), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, index, dotsPerMm);
    return image;
}

// The template's family and size stand in when the object sets none (empty family, size not above
// 0). Sizes are pixels of renderer units, so text measured here and text painted through
// paintPage's scale agree.
QFont ReportRenderer::fontFor(const ReportTemplate &report, const ReportObject &object)
{
    QFont font(object.font.family.isEmpty() ? report.fontFamily : object.font.family);
    const double points = object.font.size > 0 ? object.font.size : report.fontSize;
    font.setPixelSize(pixelsFor(points));
    font.setBold(object.font.bold);
    font.setItalic(object.font.italic);
    font.setUnderline(object.font.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Shaping Latin runs of the CJK font substitutes glyphs that the PDF
    // writer cannot map back to characters: "A0001" would copy out of a PDF
    // as "A". Han and Latin need no shaping, so none is done.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Shrink-to-fit starts at the base size and lowers it by ShrinkStep until the text fits or the
// floor min(base, minFontSize) is reached; the floor size is returned even if it still overflows.
// When minFontSize is not below the base, the base returns without a fit test. Other fits and
// empty text keep the normal font.
QFont ReportRenderer::printFont(const ReportTemplate &report, const ReportObject &object,
    const QString &text, const QSizeF &room)
{
    QFont font = fontFor(report, object);
    if (object.fit != TextFit::Shrink || text.isEmpty())
        return font;
    const double base = object.font.size > 0 ? object.font.size : report.fontSize;
    const double least = qMin(base, object.minFontSize);
    for (double points = base;; points = qMax(least, points - ShrinkStep)) {
        font.setPixelSize(pixelsFor(points));
        if (points <= least
            || ReportTextBlock(text, font, room.width(), object.wrap, object.align).fits(room))
            return font;
    }
}

// The characters' advances in one font, as they are met, and the height of
// one line in it.
struct ReportRenderer::FontMeasure
{
    // The line height is that of a Han and a Latin character laid out on one unbroken line, so
    // one-line values of either script get the same height.
    explicit FontMeasure(const QFont &font)
        : metrics(font)
        , lineHeight(
              ReportTextBlock(QStringLiteral("国A"), font, 1e9, false, HAlign::Left).height())
    { }
    QFontMetricsF metrics;
    QHash<char16_t, double> advances;
    double lineHeight;
};

// One measure per font key, made on first use; the reference points at the shared object, which
// stays where it is as the cache grows.
ReportRenderer::FontMeasure &ReportRenderer::measureFor(const QFont &font) const
{
    std::shared_ptr<FontMeasure> &m = m_measures[font.key()];
    if (!m)
        m = std::make_shared<FontMeasure>(font);
    return *m;
}

// Height in millimetres, padding included, that the text needs at the object's width; empty text
// needs 0, so a growing object then keeps its own height.
double ReportRenderer::textHeight(const ReportObject &object, const QString &text) const
{
    if (text.isEmpty())
        return 0;
    const QFont font = fontFor(m_report, object);
    const double width = qMax(1.0, (object.w - 2 * PaddingX) * U);
    // Most values are one short line. Their height is the font's line,
    // known from the characters' advances without laying out every cell of
    // every row; anything else (line breaks, marks, characters of a fallback
    // font, a line near the width) is laid out.
    FontMeasure &m = measureFor(font);
    // Adds up cached advances; combining marks, surrogates, control characters such as line breaks
    // and characters missing from the font stop the fast path, as does a line past 98% of the
    // width, which the layout might wrap.
    double advance = 0;
    bool oneLine = true;
    for (const QChar c : text) {
        auto known = m.advances.constFind(c.unicode());
        if (known == m.advances.cend()) {
            if (c.isSurrogate() || c.category() <= QChar::Mark_Enclosing
                || c.category() == QChar::Other_Control || !m.metrics.inFont(c)) {
                oneLine = false;
                break;
            }
            known = m.advances.insert(c.unicode(), m.metrics.horizontalAdvance(c));
        }
        advance += *known;
        if (advance > width * 0.98) {
            oneLine = false;
            break;
        }
    }
    const double height = oneLine
        ? m.lineHeight
        : ReportTextBlock(text, font, width, wraps(object), object.align).height();
    // Converts units back to millimetres and adds the top and bottom padding.
    return height / U + 2 * PaddingY;
}

// rect is in renderer units. The fill comes first so content and frame lie on top; a line never
// gets a fill.
void ReportRenderer::paintObject(QPainter &painter, const ReportTemplate &report,
    const ReportObject &object, const QRectF &rect, const QString &text, const QImage &image)
{
    if (object.fill.isValid() && object.type != ObjectType::Line)
        painter.fillRect(rect, object.fill);
    // The pen is at least one unit wide so very thin widths still show; square caps let frame
    // lines meet at the corners.
    QPen pen(object.color, qMax(1.0, object.lineWidth * U));
    pen.setCapStyle(Qt::SquareCap);
    switch (object.type) {
    case ObjectType::Text:
        if (!text.isEmpty()) {
            const QRectF room
                = rect.adjusted(PaddingX * U, PaddingY * U, -PaddingX * U, -PaddingY * U);
            const QFont font = printFont(report, object, text, room.size());
            painter.setPen(object.color);
            ReportTextBlock(text, font, room.width(), wraps(object), object.align)
                .paint(painter, room, object.valign);
        }
        break;
    case ObjectType::Image:
        if (!image.isNull()) {
            QRectF target = rect;
            // Keeping the aspect scales the picture to fit inside the box and centres it, leaving
            // background showing on two sides.
            if (object.keepAspect) {
                QSizeF size = image.size();
                size.scale(rect.size(), Qt::KeepAspectRatio);
                target = QRectF(rect.center().x() - size.width() / 2,
                    rect.center().y() - size.height() / 2, size.width(), size.height());
            }
            painter.drawImage(target, image);
        }
        break;
    // A line runs corner to corner of its box and, like a rectangle, returns before any frame is
    // drawn.
    case ObjectType::Line:
        painter.setPen(pen);
        painter.drawLine(rect.topLeft(), rect.bottomRight());
        return;
    case ObjectType::Rect:
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
        return;
    case ObjectType::Barcode:
        ReportBarcode::Paint(painter, rect, object.barcode, text, object.showText,
            fontFor(report, object), object.color);
        break;
    }
    // The frame string names the sides to draw as L, T, R and B, in any order.
    if (object.frame.isEmpty())
        return;
    painter.setPen(pen);
    if (object.frame.contains(QLatin1Char('L')))
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if (object.frame.contains(QLatin1Char('T')))
        painter.drawLine(rect.topLeft(), rect.topRight());
    if (object.frame.contains(QLatin1Char('R')))
        painter.drawLine(rect.topRight(), rect.bottomRight());
    if (object.frame.contains(QLatin1Char('B')))
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}
