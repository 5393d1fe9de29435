/*
 * Each training list window and the profile page is tied to its module spec and edit form here.
 * The two Open functions each create a list window with owner as its parent and show it without
 * blocking.
 */
#include "TrainList.h"

#include "Pub.h"

TTrainOrganListFrm::TTrainOrganListFrm(QWidget *parent)
    : TModuleListFrm<RTrainOrgan, TTrainOrganEditFrm>(TrainOrganModule(), parent)
{ }

TTrainCourseListFrm::TTrainCourseListFrm(QWidget *parent)
    : TModuleListFrm<RTrainCourse, TTrainCourseEditFrm>(TrainCourseModule(), parent)
{ }

TTrainListFrm::TTrainListFrm(QWidget *parent, bool firstQuery)
    : TModuleListFrm<RTrain, TTrainEditFrm>(TrainModule(), parent, firstQuery)
{ }

TTrainWhere &TTrainListFrm::Where() const
{
    // The cast relies on the criteria object being the TTrainWhere that TrainModule's MakeWhere
    // creates.
    return static_cast<TTrainWhere &>(Criteria());
}

TEmpTrainFra::TEmpTrainFra(QWidget *parent)
    : TModuleFra<RTrain, TTrainEditFrm, TTrainListFrm>(TrainModule(), parent)
{ }

void OpenTrainOrganList(QWidget *owner)
{
    (new TTrainOrganListFrm(owner))->show();
}

void OpenTrainCourseList(QWidget *owner)
{
    (new TTrainCourseListFrm(owner))->show();
}
