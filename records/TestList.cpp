/*
 * Constructs the assessment list window and profile page, both driven by TestModule's spec.
 */
#include "TestList.h"

TTestListFrm::TTestListFrm(QWidget *parent, bool firstQuery)
    : TModuleListFrm<RTest, TTestEditFrm>(TestModule(), parent, firstQuery)
{ }

TEmpTestFra::TEmpTestFra(QWidget *parent)
    : TModuleFra<RTest, TTestEditFrm, TTestListFrm>(TestModule(), parent)
{ }
