#pragma once

#include <QString>

class TConfiger;

// A user's first start: the default database does not exist yet (a new
// account on an installed copy, or a build folder whose database was deleted
// to start afresh). It is made from the shipped scripts, and a demo company
// is offered in a file of its own, so the windows can be tried on realistic
// data without filling the user's own database with it.
namespace FirstStart {

// The demo company's size.
constexpr int DemoEmployees = 300;

// Makes file, the default database, from the shipped scripts when it is
// missing. False, having told the user why, when it could not be made.
bool EnsureDefaultDatabase(const QString &file);

// Where the demo company is kept: "demo.db" beside the default database.
QString DemoDatabaseFile(const QString &defaultDatabase);

// When cfg opens the default database and it is missing: makes it, then
// offers the demo company. Taking the offer makes the demo database (with
// progress; cancelling leaves no file) and points cfg at it, saved, so the
// connection dialog's "使用默认连接" leads back to the user's own database.
void Prepare(TConfiger &cfg);

} // namespace FirstStart
