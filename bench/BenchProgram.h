#pragma once

// The program's shared objects as it sets them up at start (the shared
// record set, the project objects with their start-up data, the department
// tree), for the benchmarks that measure its windows; freed, in reverse, when
// the object goes. Declare it before the windows it serves.

#include "DepartmentSet.h"
#include "RecordSet.h"
#include "qmProj.h"

class BenchProgram
{
public:
    BenchProgram()
    {
        SharedRecordSet = &m_shared;
        CreateProjectObjects();
        LoadStartupData();
        CreateDepartments();
        TheDepartments->Load();
    }
    ~BenchProgram()
    {
        FreeDepartments();
        FreeProjectObjects();
        SharedRecordSet = nullptr;
    }
    BenchProgram(const BenchProgram &) = delete;
    BenchProgram &operator=(const BenchProgram &) = delete;

private:
    TRecordSet m_shared;
};
