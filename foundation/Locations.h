#pragma once

#include <QString>

// Where the program finds the files it ships and where it keeps its user's
// own files. The one place that knows the two layouts:
//
// - A copy that keeps everything beside the executable (the build folder, an
//   unpacked folder the user may write): the shipped files (db/, help/,
//   tips.txt, ...) and the user's files ("cfg.ini", the default database)
//   all live in the executable's folder.
// - An installed copy (/usr/bin/qmrs26 with its files in
//   /usr/share/qmrs26/): the shipped files are read from
//   "../share/qmrs26" beside the executable's folder, and each user keeps
//   "cfg.ini" in their configuration folder (~/.config/qmrs26), the default
//   database in their data folder (~/.local/share/qmrs26), and backups
//   start in their documents folder.
namespace Locations {

// The package's name: the folder under share/ and under the user's folders.
inline const QString PackageName = QStringLiteral("qmrs26");

// The executable's folder.
QString ProgramFolder();

// True when the user's files are kept beside the executable: the shipped
// db/ folder is there and the folder may be written.
bool KeepsFilesBeside();

// The folder of the shipped files: the executable's folder when db/ is
// there, else "../share/qmrs26" from it.
QString SharedFolder();
// A shipped file or folder, by its name relative to SharedFolder().
QString SharedFile(const QString &name);

// The folders of the user's own files; the user's folders are created on
// first use, so a file can be written there at once.
QString ConfigFolder();
QString DataFolder();
// Where backups start when none was chosen: the user's documents folder
// when installed; empty beside the executable (the user picks one).
QString DefaultBackupFolder();

// Runs as if from folder (tests): the user's files are kept there, and the
// shipped files are read there when it holds db/ (else as usual). Empty
// returns to the executable's folder.
void SetProgramFolder(const QString &folder);

} // namespace Locations
