#pragma once

class TField;
class TqmGridBase;

// The columns the grids of the record modules (lists, profile pages and
// pickers) show: the layout stored under key, or, while none is stored,
// every column but the technical ids. True when a stored layout was found.
// A layout saved with an id shown keeps showing it.
bool LoadModuleLayout(TqmGridBase &grid, int key);

// A record's own id or the id of the employee or catalogue entry it belongs
// to: an integer whose name ends in "Id". It means nothing to a user and is
// hidden unless a saved layout shows it.
bool IsTechnicalId(const TField &field);
