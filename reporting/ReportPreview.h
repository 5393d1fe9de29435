#pragma once

#include "ReportExport.h"
#include "ReportRenderer.h"

#include <QDialog>
#include <QVector>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QTimer;
class QToolBar;
class ReportData;
class ReportTemplate;

// The preview window: the report prepared once when the window is made,
// shown a page at a time at a chosen zoom beside thumbnails of every page,
// with page navigation, search of a text through all pages, printing through
// the print dialog and the exports. It owns the prepared report; the data
// must outlive the window.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(const ReportTemplate &report, const ReportData &data, QWidget *parent = nullptr);
    ~ReportPreview() override;

    const ReportRenderer &Renderer() const { return *m_renderer; }
    int PageCount() const;
    // 0-based.
    int CurrentPage() const { return m_page; }
    void SetPage(int page);
    // 1.0 is the paper's real size on the screen; FitWidth and FitPage follow
    // the room the window gives the page, from the first time it shows.
    enum class ZoomMode { Fixed, FitWidth, FitPage };
    void SetZoom(double zoom);
    void SetZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const { return m_mode; }
    double Zoom() const;

    // Searches FindEdit1's text through all pages and shows the next (or
    // previous) place that holds it, from the one shown; false when there is
    // none.
    bool FindNext(bool backwards = false);
    // The places found by the last search and the one shown (-1: none).
    const QVector<ReportTextHit> &FindHits() const { return m_hits; }
    int CurrentHit() const { return m_hit; }
    // Whether page's thumbnail has been drawn (they are drawn while the
    // window waits for the user, the ones in view first).
    bool ThumbnailReady(int page) const;

    // Asks for a file name and writes the export; says where it went, or
    // why it failed.
    void Export(ReportExport::Format format);
    void PrintReport();

    QToolBar *ToolBar1;
    QAction *FirstAction1;
    QAction *PriorAction1;
    QAction *NextAction1;
    QAction *LastAction1;
    QSpinBox *PageEdit1;
    QLabel *PageInfo1;
    QComboBox *ZoomBox1;
    QLineEdit *FindEdit1;
    QAction *FindAction1;
    QAction *FindNextAction1;
    QAction *FindPriorAction1;
    QLabel *FindInfo1;
    QAction *PrintAction1;
    QAction *ExportPdfAction1;
    QAction *ExportPngAction1;
    QAction *ExportJpegAction1;
    QAction *ExportXlsxAction1;
    QAction *ExportOdtAction1;
    QAction *HelpAction1;
    QAction *CloseAction1;
    QSplitter *Splitter1;
    QListWidget *ThumbList1;
    QScrollArea *PageScroll1;
    QLabel *PageView1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showPage();
    void zoomChosen(int index);
    void fillThumbnails();
    void drawNextThumbnail();
    void searchChanged();

    std::unique_ptr<ReportRenderer> m_renderer;
    int m_page = 0;
    double m_zoom = 1.0;
    ZoomMode m_mode = ZoomMode::FitWidth;
    QVector<bool> m_thumbDrawn;
    QTimer *m_thumbTimer;
    QString m_searched;
    QVector<ReportTextHit> m_hits;
    int m_hit = -1;
};
