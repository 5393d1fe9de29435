#pragma once

#include "Picture.h"
#include "RecordSet.h"

// The photo of one employee, for reports that print it beside the data.
class TPhotoSet : public TQuerySet
{
public:
    TPhotoSet();

    // Opens the employee's photo row (none when there is no photo).
    int Load(int empId);
    TPicture Picture() const;
};
