#pragma once

#include "ReportDesignCanvas.h"
#include "ReportTemplate.h"

#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QMenuBar;
class QScrollArea;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QUndoStack;
class ReportData;
class ReportPropertyPanel;

// The modal report designer: a menu and tool bar, the canvas with the bands
// and objects, the palette of the registered data sets' fields and of the
// variables, and the property panel. It edits the given template in place;
// every change, wherever it is made, becomes a step of the undo stack, which
// keeps the template as it was before and after. OnLoad replaces the template
// from a file and OnSave stores it (saveAs: into a file) — both are the
// host's hooks and return whether they did it. Creating a brand-new report is
// not offered here: new entries come from the catalogue window.
class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    ReportDesigner(ReportTemplate &report, const ReportData &data, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    std::function<bool()> OnLoad;
    std::function<bool(bool saveAs)> OnSave;

    // Changed since it was opened or last saved.
    bool Modified() const;
    ReportDesignCanvas *Canvas() const { return m_canvas; }
    ReportPropertyPanel *Properties() const { return m_properties; }
    QUndoStack *UndoStack() const { return m_undo; }

    // Adds a band of the type after the bands that come before it in print
    // order and selects it.
    int AddBand(int type);
    // Inserts a text printing the palette entry (a field also gets its caption
    // in the column or detail header above it); with a barcode selected, the
    // entry becomes what the barcode encodes.
    void InsertPaletteItem(QTreeWidgetItem *item);
    // The selected objects to the clipboard (and their texts as plain text);
    // pasting puts copies into the selected band. False when there was
    // nothing to copy or nothing of ours to paste.
    bool CopySelection();
    void CutSelection();
    bool Paste();
    // Asks to save unsaved changes; false when the user cancels or the save
    // fails, so the designer stays open.
    bool ConfirmClose();

    // The clipboard format of report objects.
    static const QString ObjectsMimeType;

    QMenuBar *MenuBar1;
    QToolBar *ToolBar1;
    QAction *NewAction1;
    QAction *LoadAction1;
    QAction *SaveAction1;
    QAction *SaveAsAction1;
    QAction *PreviewAction1;
    QAction *PageSetupAction1;
    QAction *UndoAction1;
    QAction *RedoAction1;
    QAction *CutAction1;
    QAction *CopyAction1;
    QAction *PasteAction1;
    QAction *DuplicateAction1;
    QAction *DeleteAction1;
    QAction *SelectAllAction1;
    QToolButton *AddBandBtn1;
    QAction *AddTextAction1;
    QAction *AddImageAction1;
    QAction *AddLineAction1;
    QAction *AddRectAction1;
    QAction *AddBarcodeAction1;
    QAction *AlignLeftAction1;
    QAction *AlignRightAction1;
    QAction *AlignTopAction1;
    QAction *AlignBottomAction1;
    QAction *AlignHCenterAction1;
    QAction *AlignVCenterAction1;
    QAction *SameWidthAction1;
    QAction *SameHeightAction1;
    QAction *FormatAction1;
    QAction *HelpAction1;
    QComboBox *ZoomBox1;
    QAction *CloseAction1;
    QTreeWidget *FieldTree1;
    QScrollArea *CanvasScroll1;

public slots:
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class ReportDesignStep;

    void buildActions();
    void buildMenus();
    // Makes what changed since the last step the next step of the undo
    // stack; changes with the same non-empty merge key in a row join one.
    void commit(const QString &what, const QString &mergeKey = QString());
    // Puts the template and selection of a step back (undo and redo).
    void restore(const ReportTemplate &report, const ReportSelection &selection);
    void refresh();
    void fillPalette();
    void addObject(int type);
    void updateTitle();
    void updateActions();

    ReportTemplate &m_report;
    const ReportData &m_data;
    ReportDesignCanvas *m_canvas;
    ReportPropertyPanel *m_properties;
    QUndoStack *m_undo;
    // The template as the last step left it, and the selection then.
    ReportTemplate m_committed;
    ReportSelection m_committedSelection;
    // Steps only join while nothing else happened in between (a selection,
    // an undo, a save).
    int m_mergeSession = 0;
    bool m_restoring = false;
};
