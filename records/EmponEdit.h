#pragma once

#include "DisbackEdit.h"
#include "EmployeeSet.h"
#include "RetirementFra.h"
#include "TrialEdit.h"
#include "ZpapplySet.h"
#include "a.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QAction;
class TApplyEditFrm;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TDeptEdit;
class TEmpCertificate_Fra;
class TEmpCertificateFra;
class TEmpImagesFra;
class THistoryPageBase;
class TPickListComboBox;
class TqmComboBox;
class TqmDateTimePicker;
class TqmEdit;
class TqmMemo;

// A box of its own on the personal page of every profile window (below the
// header), told whenever the window shows another employee or the same one
// changed. Modules that add something to the personal page register a
// factory with TEmponEditFrm::AddPersonalBox at start-up.
class TProfileBox : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void ShowEmployee(const REmployees &employee) = 0;
};
using TProfileBoxFactory = std::function<TProfileBox *(QWidget *parent)>;

// The page of an event module under a node of the page tree.
using TProfilePageFactory = std::function<TEmpCertificate_Fra *(QWidget *parent)>;

// The employee profile window: one employee's whole archive. A view panel
// (PanelView1) shows the personal data with the photo and, chosen from the
// page tree, the pages of what is kept elsewhere: history, certificates,
// attachments, custom fields, salary, interview, joining, probation,
// dismissal and the event modules. An edit panel (PanelEdit1) edits the
// personal and joining data. The opener binds the hooks; an unbound one
// falls back to the set-free operation. Several windows may be open at once;
// each frees itself when closed.
class TEmponEditFrm : public TaFrm
{
    Q_OBJECT
public:
    explicit TEmponEditFrm(QWidget *parent = nullptr);
    ~TEmponEditFrm() override;

    // Installs the window as the employee picker's "新建".
    static void Install();
    // A new window owned by owner, bound to hooks, shown: empty for a new
    // employee (right 9 is checked first, so nothing opens without it) or on
    // employee.
    static TEmponEditFrm *OpenNew(const TEmployeeHooks &hooks, QWidget *owner);
    static TEmponEditFrm *OpenOn(
        const REmployees &employee, const TEmployeeHooks &hooks, QWidget *owner);

    // The event pages of the tree ("合同管理" ... "奖惩记录"): a node whose
    // module registered no page is left out of the tree. Registering under
    // another caption adds nothing.
    static void SetEventPage(const QString &node, TProfilePageFactory factory);
    static void AddPersonalBox(TProfileBoxFactory factory);

    TEmployeeHooks Hooks;

    void ShowEmployee(const REmployees &employee);
    // "新建".
    void StartNew();
    const REmployees &Current() const { return m_current; }
    // Whether the edit panel is in front, and whether it holds changes.
    bool Editing() const;
    bool EditsPending() const;

    // The actions; each may raise (they run as user actions).
    void NewAction1Execute();
    void EditAction1Execute();
    void DeleteAction1Execute();
    void PrevAction1Execute();
    void NextAction1Execute();
    void RefreshAction1Execute();
    void PrintAction1Execute();
    void OptionAction1Execute();
    void ExitAction1Execute();
    // True when the employee was stored.
    bool SaveAction1Execute();
    void CancelAction1Execute();
    void PhotoAction1Execute();

    // The page tree: node captions in order; ShowPage chooses one.
    QStringList PageNames() const;
    void ShowPage(const QString &node);
    QWidget *CurrentPage() const;
    // The page of an event node, once it was shown (null before).
    TEmpCertificate_Fra *EventPage(const QString &node) const;

    // Page commands.
    void SalaryDetailsClick();
    void SalaryEditClick();
    void InterviewNewClick();
    void InterviewEditClick();
    void InterviewDeleteClick();
    void JoinEditClick();
    void TrialNewClick();
    void TrialEditClick();
    void TrialDeleteClick();
    void DismissalNewClick();
    void DismissalEditClick();
    void DismissalDeleteClick();
    void OtherEditClick();

    QToolBar *ToolBar1;
    QAction *NewAction1;
    QAction *EditAction1;
    QAction *DeleteAction1;
    QAction *PrevAction1;
    QAction *NextAction1;
    QAction *RefreshAction1;
    QAction *PrintAction1;
    QAction *OptionAction1;
    QAction *ExitAction1;
    QAction *SaveAction1;
    QAction *CancelAction1;
    QAction *PhotoAction1;

    QStackedWidget *Panels;
    QWidget *PanelView1;
    QWidget *PanelEdit1;
    QWidget *Panel1;
    QLabel *Image1;
    // The retirement date and time left of the employee shown.
    TRetirementFra *RetirementFra1;
    QTreeWidget *TreeView1;
    QStackedWidget *PageArea1;
    QTabWidget *TabControl2;
    QWidget *Panel2;
    QWidget *pnlMemo1;
    THistoryPageBase *pnlRelation1;
    THistoryPageBase *pnlWorkstory1;
    THistoryPageBase *pnlEducation1;
    TEmpCertificateFra *CertificateFra1;
    TEmpImagesFra *Panel3;
    QWidget *Panel4;
    QPushButton *Button31;

    QWidget *pnlLinks1;
    QPushButton *Button2;
    QPushButton *Button29;
    QWidget *pnlApplyNull1;
    QWidget *pnlApplyView1;
    QPushButton *Button14;
    QPushButton *Button12;
    QPushButton *Button13;
    QWidget *pnlJoinNull1;
    QWidget *pnlJoinView1;
    QPushButton *Button30;
    QPushButton *Button27;
    QWidget *pnlTrialNull1;
    QWidget *pnlTrialView1;
    QPushButton *Button11;
    QPushButton *Button9;
    QPushButton *Button10;
    QWidget *PanelOffNull1;
    QWidget *PanelOffView1;
    QPushButton *Button5;
    QPushButton *Button6;
    QPushButton *Button8;

    // The edit panel.
    TqmEdit *edtName1;
    QLabel *lblCode1;
    TqmEdit *edtCode1;
    TqmComboBox *edtSex1;
    TPickListComboBox *edtFolk1;
    TPickListComboBox *edtDiploma1;
    TqmEdit *edtNative1;
    TqmDateTimePicker *edtBirthday1;
    TPickListComboBox *edtJobTitle1;
    TPickListComboBox *edtIsMry1;
    QLabel *lblParty1;
    TPickListComboBox *edtParty1;
    TqmEdit *edtIdCode1;
    TqmEdit *edtTel1;
    TqmEdit *edtNickName1;
    TqmEdit *edtBirthPlace1;
    TqmEdit *edtHukou1;
    TqmEdit *edtAddress1;
    // The statutory retirement date and time left; a woman's base age is
    // chosen here and shown, not chosen, in RetirementFra1 of the view.
    TRetirementFra *RetirementFra2;
    QTabWidget *PageControl1;
    TqmDateTimePicker *edtGraduateDate1;
    TqmComboBox *edtReligion1;
    TqmComboBox *edtMilivice1;
    TqmEdit *edtStature1;
    TqmComboBox *edtBloodtype1;
    TqmEdit *edtYangBaoId1;
    TqmEdit *edtYiBaoId1;
    TqmEdit *edtSchool1;
    TPickListComboBox *edtDegree1;
    TqmEdit *edtMajor1;
    TDeptEdit *edtDeptName1;
    QPushButton *Button1;
    QLabel *lblDuty1;
    TPickListComboBox *edtDuty1;
    TqmMemo *edtBiography1;
    TqmMemo *edtSocialRelation1;
    TqmMemo *edtRewards1;
    TqmMemo *edtTechtitles1;
    TqmMemo *edtTraining1;
    QPushButton *SaveBtn1;
    QPushButton *CancelBtn1;

    // A read-only box of the view by its field ("Name", "Code", ...).
    QLineEdit *ViewBox(const QString &field) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class TLeave { Stay, Go };

    void buildActions();
    void buildView();
    void buildBasicPage();
    void buildSidePages();
    void buildEdit();
    void buildTree();
    struct TSidePageSpec;
    QWidget *buildSidePage(const TSidePageSpec &spec);
    void addSalaryLink(QWidget *view, QFormLayout *form);

    void refreshCaptions();
    // The header, in front whatever the page.
    void fillView();
    void fillOtherItemsPage();
    void fillEdit(const REmployee &employee);
    QVariantList entries() const;
    REmployee recordFromEdit() const;
    bool validate(REmployee &employee);
    bool checkIdentity(REmployee &employee);
    bool checkDuplicates(const REmployee &employee);
    void identityEntered();
    void bringViewToFront();
    void bringEditToFront();
    // Before leaving the edit panel some other way than 保存 or 取消.
    TLeave leaveEdits();
    // Shows the current record again after one of its parts changed.
    void reshow();
    void showPageOf(QTreeWidgetItem *item);
    void refreshPage(QWidget *page, bool force);
    // Shows a side page's empty face, naming the employee, when empty
    // (true), else its view.
    bool showEmptyFace(const char *node, bool empty);
    void setViewTexts(std::initializer_list<std::pair<const char *, QString>> texts);
    void fillSalaryPage();
    void fillInterviewPage();
    void fillJoinPage();
    void fillTrialPage();
    void fillDismissalPage();
    void fillMemoPage();
    void fillOtherPage();
    void updateSalaryButton();
    // The page commands' parts: the interview editor with its save, the
    // probation and dismissal saves through the hooks or the sets, and the
    // warning every delete asks.
    TApplyEditFrm *interviewEditor();
    TProbationSave probationSave() const;
    void probationStored(const REmpTrial &stored);
    TDismissalSave dismissalSave() const;
    static bool confirmed(const QString &question);
    void showPhoto();
    bool moveTo(int direction);

    REmployees m_current;
    RZpapply m_application;
    bool m_hasApplication = false;
    QVariantList m_filled;
    // The department and post as filled in: an update writes them only
    // when they were changed.
    QString m_filledDept;
    QString m_filledDuty;
    bool m_closing = false;
    QMap<QString, QLineEdit *> m_viewBoxes;
    // The header's boxes and those of the tab "其他项目", in the order of
    // their cells.
    static constexpr int HeaderBoxes = 16;
    static constexpr int OtherItemBoxes = 12;
    QLineEdit *m_headerBoxes[HeaderBoxes] = {};
    QLineEdit *m_otherItemBoxes[OtherItemBoxes] = {};
    QMap<QString, QTreeWidgetItem *> m_nodes;
    QMap<QString, QWidget *> m_pages;
    // The two faces of the pages that may be empty, by node.
    struct TSideFace
    {
        QStackedWidget *stack = nullptr;
        QLabel *text = nullptr;
        QPushButton *create = nullptr;
        QString format;
    };
    QMap<QString, TSideFace> m_faces;
    QLabel *m_lblCodeView = nullptr;
    QLabel *m_lblDutyView = nullptr;
    QLabel *m_lblPartyView = nullptr;
    QLabel *m_lblEmployTypeView = nullptr;
    QLabel *m_lblJoinDateView = nullptr;
    QLabel *m_customLabels[18] = {};
    std::vector<TProfileBox *> m_boxes;
};
