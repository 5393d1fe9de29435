#include "ModuleGrid.h"

#include "DataSet.h"
#include "GridLayout.h"
#include "qmDBGrids.h"

bool IsTechnicalId(const TField &field)
{
    return field.Kind() == FieldKind::Integer
        && field.FieldName().endsWith(QLatin1String("Id"), Qt::CaseInsensitive);
}

bool LoadModuleLayout(TqmGridBase &grid, int key)
{
    if (grid.LoadLayout(key))
        return true;
    const TDataSet *set = grid.DataSet();
    if (!set)
        return false;
    // A layout text rather than hidden columns, so that the grid keeps it
    // when it rebuilds its columns.
    TGridColumnStates columns = grid.ColumnStates();
    bool hidden = false;
    for (TGridColumnState &column : columns) {
        const TField *field = set->FindField(column.FieldName);
        if (field && IsTechnicalId(*field)) {
            column.Visible = false;
            hidden = true;
        }
    }
    if (hidden)
        grid.SetLayout(GridLayout::LayoutText(columns));
    return false;
}
