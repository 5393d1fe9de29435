#pragma once

#include <QString>

// The folder dialog "请选择备份目录" of the backup settings, through the
// program's file chooser (fileChooser().chooseFolder). It opens on start
// when that folder exists. Returns whether a folder was chosen; chosen is
// start when the dialog was cancelled.
bool PickFolder(const QString &start, QString &chosen);
